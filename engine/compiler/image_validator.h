// The check a loaded compiled-code image passes before anything binds or runs it.
//
// An image can come from a file or a stream that was damaged or crafted. Everything the
// machine later trusts without a run-time check is checked here: every opcode is an
// operation of the instruction set; jump, test and protected-block targets are instruction
// numbers inside the code (or its end); local slots, global slots, frame sizes and output
// offsets lie within the machine's stack; routine argument counts fit their variable lists.
// A violation raises EwsInternalError naming the instruction or routine.
#pragma once

class TwsCodeList;
class TwsScriptInfo;

void ValidateLoadedCode(const TwsCodeList& code, const TwsScriptInfo& info);
