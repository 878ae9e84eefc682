// The stand-in service: plays the security, API, circle, file and long-connection servers
// of the school service on loopback, with a seeded demo school.
//
//   standin [--config FILE] [--data-dir DIR] [--port-base N]
//
// Prints one line starting with "standin ready" once every listener is up, and writes
// DIR/client.json, a client configuration pointing at this stand-in. Stops on SIGINT/SIGTERM.

#include "cmake/build_paths.h"
#include "platform/core/Log.h"
#include "standin/Service.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::cout
                << "usage: standin [--config FILE] [--data-dir DIR] [--port-base N]\n"
                   "  --config FILE   the stand-in's JSON configuration (default standin/standin.json)\n"
                   "  --data-dir DIR  database, files, certificates and client.json (default var/standin)\n"
                   "  --port-base N   security N, http N+1, file N+2, socket N+3, admin N+4; 0 picks free "
                   "ports\n";
            return 0;
        }

    auto settings =
        standin::Settings::fromArguments(args, std::string(STANDIN_SOURCE_DIR) + "/standin/standin.json");
    if (!settings) {
        std::cerr << "standin: " << settings.error().message << "\n";
        return 2;
    }
    core::Log::addSecret(settings->socketPassPhrase);
    if (!settings->adminToken.empty()) core::Log::addSecret(settings->adminToken);

    // Signals are taken by this thread alone: the listeners' threads inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Room for the connection caps: descriptors run out before they would otherwise.
    if (rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    standin::Service service(std::move(settings.value()));
    if (auto s = service.start(); !s) {
        std::cerr << "standin: " << s.error().message << "\n";
        return 1;
    }
    core::Log::addSecret(service.adminToken());
    std::cout << service.readyLine() << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    service.stop();
    return 0;
}
