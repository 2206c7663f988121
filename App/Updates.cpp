/*
 * Only records that start was called; isStarted reports it, and nothing else runs.
 */
#include "App/Updates.h"

namespace orlet {

void Updates::start() {
    started_ = true;
}

} // namespace orlet
