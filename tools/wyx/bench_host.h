// The benchmark host object: a default instance "Counter" with an integer property Value and a
// method Add(N) that adds N and returns the new value, reached by its name or by its members alone.
#pragma once

class TwsCustomScripter;

void RegisterBenchHost(TwsCustomScripter& scripter);
