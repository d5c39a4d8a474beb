/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call from the event loop. The handler writes one byte to
 * a socket pair, and a socket notifier on the read end runs the action.
 */
#include "platform/termination_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace platform {

namespace {
int signalPipe[2] = {-1, -1};

void WriteToPipe(int /*signal*/) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}
}  // namespace

void OnTerminationSignal(std::function<void()> action) {
    if (signalPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return;
    }
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [action] {
        char buffer[16];
        // One read of up to 16 bytes takes in several quick signals, so they lead to a single
        // action call.
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], buffer, sizeof(buffer));
        action();
    });
    struct sigaction handler {};
    handler.sa_handler = WriteToPipe;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &handler, nullptr);
    }
}

}  // namespace platform
