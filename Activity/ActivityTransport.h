#pragma once

#include "Activity/ClientIdentity.h"
#include "OrletKit/ActivityMessage.h"

#include <functional>
#include <string>

namespace orlet {

// What the activity center needs of the socket server: start, stop, and a reply to one client.
// A client is named by a number the server gives its connection and never gives another, so a
// reply to a client that has gone reaches nobody.
class ActivityTransport {
public:
    // Each runs on the main thread, in the order the server saw them.
    struct Events {
        std::function<void(int client, ClientIdentity identity)> connected;
        std::function<void(int client, std::string line)> received;
        std::function<void(int client)> disconnected;
    };

    virtual ~ActivityTransport() = default;
    virtual void start() = 0; ///< throws what stopped it
    virtual void stop() = 0;
    virtual void send(const ActivityMessage& message, int client) = 0;
    // The client stays connected on purpose: it is never closed for being quiet.
    virtual void keepOpen(int /*client*/) {}
};

} // namespace orlet
