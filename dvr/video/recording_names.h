// Names of the recording tree: under a root, one folder per hour the file was opened in
// (YYYYMMDDHH), in it one folder per channel name, in it the files. A file is written as
// "<stem>.avi" and, once closed, renamed to "<stem>-<end stamp><kind>.VEXO" where the kind is
// S (continuous recording) or M (motion clip). The player reads the first 37 characters of a
// final name (stem, end stamp, kind), so whatever follows them must leave those in place.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace dvr {

constexpr char kContinuousKind = 'S';
constexpr char kMotionKind = 'M';
constexpr const char* kFinalExtension = ".VEXO";
constexpr const char* kOpenExtension = ".avi";

// "<root>/YYYYMMDDHH" for the local time.
std::string HourFolder(const std::string& root, const std::tm& local);
// "<hour folder>/<safe channel name>/"
std::string ChannelFolder(const std::string& hourFolder, const std::string& channelName);
// "YYYY-MM-DD HHhMMmSSs"
std::string RecordingStem(const std::tm& local);
// "MM-DD HHhMMmSSs"
std::string EndStamp(const std::tm& local);
// "<file stem>-<end stamp><kind>.VEXO", with "-2", "-3", ... before the extension when that
// name is taken, so an existing recording is never overwritten.
std::string FinalName(const std::string& fileStem, const std::string& endStamp, char kind);

// A channel name as one folder name: no '/', no control characters, never "." or "..", never
// empty.
std::string SafeFolderName(const std::string& name);

// Creates every level of path that is missing (errors ignored, as a later open reports them).
void CreateFolderLevels(const std::string& path);

// While a motion clip is open, an empty hidden file beside it, ".<stem>.motion", says that it is
// one: a clip that a crash left open is then still named as a clip. "<folder>/.<stem>.motion" for
// the file stem "<folder>/<stem>".
std::string MotionMarker(const std::string& fileStem);
// Creates the marker; false when it cannot (the clip is then named as a recording after a crash).
bool MarkMotionClip(const std::string& fileStem);
// The kind a file left open under fileStem gets: M when its marker is there.
char LeftoverKind(const std::string& fileStem);
void RemoveMotionMarker(const std::string& fileStem);

// Closes the books on a file that was written as "<stem>.avi": renames it to its final name and
// gives that name back; nothing when there was nothing to rename or the rename failed.
std::optional<std::string> GiveFinalName(const std::string& fileStem, const std::tm& end,
                                         char kind);

}  // namespace dvr
