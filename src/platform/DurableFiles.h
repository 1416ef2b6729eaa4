#pragma once

// Stands in until the durable-file calls move here from common/.
#include "common/DurableFiles.h"
