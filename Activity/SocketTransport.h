/*
 * Adapts ActivityServer to the ActivityTransport interface; each call forwards unchanged to the
 * owned server, whose threading and ordering rules apply.
 */
#pragma once

#include "Activity/ActivityServer.h"
#include "Activity/ActivityTransport.h"

namespace orlet {

// The activity center's transport over the real socket server.
class SocketTransport : public ActivityTransport {
public:
    SocketTransport(const std::string& path, ActivityTransport::Events events,
                    Clock& clock = Clock::shared());

    void start() override { server_.start(); }
    void stop() override { server_.stop(); }
    void send(const ActivityMessage& message, int client) override {
        server_.send(message, client);
    }
    void keepOpen(int client) override { server_.keepOpen(client); }

private:
    // Owned by value, so it lives and dies with the transport.
    ActivityServer server_;
};

} // namespace orlet
