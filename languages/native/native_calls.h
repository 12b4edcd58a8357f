// Switches the native-call layer on for the whole process: the methods of external routines
// call native routines (still only for scripters that allow native calls), and member
// accesses on Dispatch Variants reach the automation objects. Idempotent.
#pragma once

void wsRegisterNativeCalls();
