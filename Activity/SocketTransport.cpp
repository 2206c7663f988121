/*
 * Moves the center's three callbacks into the server's events and passes no identify, so the
 * server names peers its own way.
 */
#include "Activity/SocketTransport.h"

namespace orlet {

SocketTransport::SocketTransport(const std::string& path, ActivityTransport::Events events,
                                 Clock& clock)
    : server_(path,
              ActivityServer::Events{std::move(events.connected), std::move(events.received),
                                     std::move(events.disconnected)},
              {}, clock) {}

} // namespace orlet
