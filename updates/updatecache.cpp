#include "updates/updateservice.h"

namespace updates {

// The download and the update cache follow; until then a check that finds a release stops at Available.
void UpdateService::continueAfterCheck()
{
}

} // namespace updates
