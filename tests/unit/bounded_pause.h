// The pause, bounded: a pause that the queued events should end and that goes
// on waiting ends the test program with a message instead of hanging it.
#pragma once

void bounded_pause();
