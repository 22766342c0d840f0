// Brings every service of the frame back to its start-up values.
#pragma once

void ResetFrameState();
