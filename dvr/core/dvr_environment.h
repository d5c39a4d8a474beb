// What the main window needs from the machine, gathered so a test can hand it another one:
// the program folder, the registry, the storage, the clock, the installed compressors and the
// password prompt. Message boxes and program starts go through their own platform hooks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dvr/core/password_check.h"
#include "dvr/remote/remote_timings.h"
#include "dvr/video/compressor_catalog.h"
#include "platform/clock.h"
#include "platform/connectivity.h"
#include "platform/registry_store.h"
#include "platform/sound_player.h"
#include "platform/storage.h"

namespace dvr {

struct DvrEnvironment {
    std::string programFolder;  // ends with '/'
    platform::RegistryStore registry;
    const platform::Storage* storage = &platform::SystemStorage();
    const platform::Clock* clock = &platform::SystemClock();
    const CompressorCatalog* compressors = &DefaultCompressorCatalog();
    PasswordPrompt askPassword;  // empty: the password dialog asks
    bool claimCaption = true;    // take part in the single-instance rule
    // Waits between the channels of an all-channel command; empty: the window waits itself.
    std::function<void(int milliseconds)> pause;
    // The alarm sound and the network state. The defaults play nothing and read the kernel's
    // routes; the program hands in the desktop's own (platform/ui).
    std::shared_ptr<platform::SoundPlayer> soundPlayer =
        std::make_shared<platform::SilentSoundPlayer>();
    std::shared_ptr<const platform::Connectivity> connectivity =
        std::make_shared<platform::RouteConnectivity>();
    // Where the remote servers listen: ports of the phone, web viewer and status servers, and
    // the local address (empty: every address). Tests take free ports on loopback.
    struct RemotePorts {
        int mobile = 7612;
        int web = 3030;
        int status = 3031;
        std::string address;
    } remotePorts;
    // How long the remote servers wait on their peers (sign-in delays and deadlines).
    RemoteTimings remoteTimings;

    DvrEnvironment(std::string folder, platform::RegistryStore store);

    // This machine: the running program's folder and the current user's registry.
    static DvrEnvironment ForThisMachine();
};

}  // namespace dvr
