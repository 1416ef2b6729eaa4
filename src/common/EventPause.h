#pragma once

namespace tramora {

// Waits the given time while the thread's events keep running, so the window stays alive
// and other timers fire; their handlers guard themselves against re-entry.
void waitWithEventsFlowing(int milliseconds);

} // namespace tramora
