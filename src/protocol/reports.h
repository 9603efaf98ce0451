// The UCI forms of the search reports, and the UCI front end's host of the search.
#pragma once

#include "search/host.h"

// Serves only engines that are FrontEnds. The reports hold the output lock while they print.
SearchHost* UciHost();
