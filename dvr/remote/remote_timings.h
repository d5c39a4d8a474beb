// The times the remote servers hold their peers to. The defaults are the program's; tests
// shorten them so that a deadline passes in milliseconds.
#pragma once

namespace dvr {

struct RemoteTimings {
    // A wrong web password is answered after this long, doubling with each further failure from
    // the same address up to the most; a sign-in from that address is not checked before then.
    int signInDelayMs = 1000;
    int signInDelayMostMs = 30000;
    // Failures from one address with less than this between them are one burst (one log line);
    // while a failure of any address is younger than this, a right password waits as a wrong one.
    int signInBurstGapMs = 60000;
    // A host whose last failure is younger than this has failed: it never pushes out, nor is
    // judged ahead of, a sign-in of a host that has not.
    int signInFailureMemoryMs = 600000;
    // Sign-ins of all addresses together are checked at most one per this long.
    int signInCheckSpacingMs = 500;
    // Wrong passwords on one connection before it is closed.
    int signInFailuresPerConnection = 3;
    // A web viewer that has not signed in by then is let go (unless its sign-in is still being
    // judged: that one is answered first).
    int signInDeadlineMs = 10000;
    // A refused viewer is told Busy and closed after this long.
    int busyCloseMs = 2000;
    // Connection lines logged per window from one address, and from all addresses together;
    // the rest of a window's lines are left out (one notice says so).
    int connectionLogWindowMs = 60000;
    int connectionLinesPerAddress = 10;
    int connectionLinesInAll = 60;
    // The part of a phone command left waiting longer than this is dropped.
    int phonePartialMs = 1000;
};

}  // namespace dvr
