// The game's one random source. Every random draw in the game goes through it, particle effects
// included, so that tests and the driver can make a run repeatable by seeding it; in production it
// is arc4random. The draws keep the names the screens call them by (UtilitiesFunc::iRandom ...);
// the toolkit's other helpers open the same namespace in toolkit/UtilitiesFunc.h.
#pragma once

#include <cstdint>

namespace UtilitiesFunc {

// Switches every draw to a deterministic generator started from `seed`; particle effects
// draw from it too, so a seeded run gives the same frames.
void setRandomSeed(uint32_t seed);
// Makes the particle effects draw from this source (the game does so at launch).
void drawParticlesFromThisSource();
// Switches back to arc4random.
void useSystemRandom();
// One raw 32-bit draw from the current source; thread-safe.
uint32_t random32();

// Uniform in [min(a,b), max(a,b)], both ends included.
int iRandom(int a, int b);
long lRandom(long a, long b);
// Uniform on a grid of 0.0001 between a and b, both ends included.
float fRandom(float a, float b);
// A uniformly drawn index in 0..count-1 other than exclude; -1 when there is none.
int getOtherIndex(int exclude, int count);

} // namespace UtilitiesFunc
