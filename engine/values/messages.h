// Every message text of the script engine, in one place.
//
// The runtime's error translator matches these texts, so they stay exactly as they are
// (typos included). Placeholders are printf-style (%s, %d, %X) and are filled by
// `FormatMessage` (engine/values/message_format.h). Add new texts at the end of their group.
#pragma once

namespace wsmsg {

// ---- exception prefixes and fixed texts of the raising helpers ----
inline constexpr const char SScriptInfoErrorPrefix[] = "ScriptInfo ERROR\r\n";
// Ends with a line break, so text joined to it starts on a line of its own. The message proper has
// no placeholder here, unlike in SScripterRuntimeFormat.
inline constexpr const char SDefinitionErrorPrefix[] = "Definition ERROR\r\n";
inline constexpr const char SInternalErrorPrefix[] = "INTERNAL ERROR\r\n";
// The inner message is an argument, not part of the format, so percent signs in it are not
// expanded. "Division by zero" with 3 and 5 gives three lines: RUNTIME ERROR, Division by zero,
// Position: 3, 5.
inline constexpr const char SScripterRuntimeFormat[] = "RUNTIME ERROR\r\n%s\r\nPosition: %d, %d";
inline constexpr const char SNoMachineClass[] =
    "Virtual Machine class not specified. Please add unit \"ScripterInit\" to the uses clause of your application";
// Shares its ending with SNoMachineClass, so only the opening words tell the two apart.
inline constexpr const char SNoScriptFormClass[] =
    "DefaultScriptFormClass class not specified. Please add unit \"ScripterInit\" to the uses clause of your application";

// ---- values and conversions ----
inline constexpr const char SUnsupportedConstParam[] = "Unsupported parameter type in array of const: %d";
inline constexpr const char SUnknownTypedText[] = "(unknown)";
inline constexpr const char SInvalidFloatOp[] = "Invalid floating point operation";
inline constexpr const char SNotASetMember[] = "'%s' is not a member of the set type";
// A reference that names no live host object (or one of another class).
inline constexpr const char SInvalidObjectReference[] = "Invalid object reference: $%X is not a live object";
// Actual class first, expected class second, as VarToObject and VarToHostObject pass them; the
// latter passes "?" when the object's class is unknown. Both arguments are texts, so a swap would
// compile and report the mismatch the wrong way round.
inline constexpr const char SObjectReferenceWrongClass[] = "Invalid object reference: object of class '%s' where '%s' is expected";

// ---- binding ----
inline constexpr const char SClassNotRegistered[] = "Error in loaded compiled code: Class \"%s\" not registered";
// Class and member are separate arguments and the format supplies the dot: TList and Add give
// "TList.Add".
inline constexpr const char SMethodNotRegistered[] = "Error in loaded compiled code: Method \"%s.%s\" not registered";
inline constexpr const char SPropertyNotRegistered[] = "Error in loaded compiled code: Property \"%s.%s\" not registered";
inline constexpr const char SInvalidClassReference[] = "Invalid class reference '%s'";
inline constexpr const char SObsoleteUserFunctions[] = "Use methods instead of obsolete user functions";
// Indexes that binding checks before it trusts them.
inline constexpr const char SBindClassIndexOutOfRange[] = "Error in compiled code: class index %d is not registered (class \"%s\")";
// Takes the index first, then the class, then the member: 7, TList and Add give member index 7 of
// class "TList" is not registered (member "Add"). The prefix lacks the word "loaded", which the
// not-registered texts above carry.
inline constexpr const char SBindMemberIndexOutOfRange[] = "Error in compiled code: member index %d of class \"%s\" is not registered (member \"%s\")";
// The jumping instruction comes first and its target second. %d is signed, so a target of -1 shows
// as -1 and not as a large positive number.
inline constexpr const char SBindJumpOutOfRange[] = "Error in compiled code: instruction %d jumps to %d, outside the code";
inline constexpr const char SBindBadOpcode[] = "Error in compiled code: instruction %d has the invalid operation %d";
inline constexpr const char SBindDefaultInstance[] = "Error in compiled code: default instance %d does not exist";

// ---- machine ----
inline constexpr const char SExecutionHalting[] =
    "Script execution is being halted. A new execution can only start after the current execution finishes.";
inline constexpr const char SSubroutineNotFound[] = "Subroutine '%s' does not exist in script";
inline constexpr const char SInvalidEntryPoint[] = "Invalid subroutine call. Entry point should be a \"Prepare\" instruction";
// Needs eight arguments in this order: the error text, the instruction's text, four numbers, a
// quoted text and the stack listing. The dollar signs are literal, and %X prints -1 as FFFFFFFF.
// With too few arguments the last placeholders stay visible in the message.
inline constexpr const char SInstructionError[] =
    "%s when evaluating instruction %s ($%X,$%X,$%X,$%X,'%s').\r\nStack content is: [%s]";
inline constexpr const char SUndefinedInstruction[] = "Undefined instruction";
inline constexpr const char SNotAnArray[] = "Variable is not an array";
inline constexpr const char SStringOneDimension[] = "String variable has only one dimension";
inline constexpr const char SNotRunningForDebug[] = "Script is not running for debug";
inline constexpr const char SDebugScriptNotCompiled[] = "Debugger script not compiled";
// This and the next two texts have twins in the script classes group, SObjectNoScripter and its
// neighbours. They differ only in "script form" versus "script-based object", so a match on the
// part after the colon fits both.
inline constexpr const char SFormNoScripter[] = "Cannot creat script form: Scripter property of machine is not specified.";
inline constexpr const char SFormNoCurrentClass[] = "Cannot create script form: CurrentClass not specified.";
inline constexpr const char SFormNoBaseScript[] = "Cannot create script form: BaseScript not assigned.";
// Limits the machine enforces.
inline constexpr const char SStackOverflow[] = "Stack overflow";
inline constexpr const char STooFewIndexes[] = "Not enough indexes for array: %d given, %d dimensions";
inline constexpr const char SCallTargetUnbound[] = "Call of routine '%s' whose entry point is not in the code";
inline constexpr const char SMemberNotBound[] = "Member '%s' has no handler";
inline constexpr const char SUnknownInstruction[] = "Unknown instruction %d";
// The unit's source-position text that run-time messages end with.
inline constexpr const char SSourcePosition[] = ".\r\nSource position: %d,%d";
inline constexpr const char SStackContentMore[] = "...";
// Failures of the operators and of indexing, with the run-time library's texts.
inline constexpr const char SDivByZero[] = "Division by zero";
inline constexpr const char SOperationAborted[] = "Operation aborted";
inline constexpr const char SArrayCreateError[] = "Error creating variant or safe array";
inline constexpr const char SRangeError[] = "Range check error";

// ---- host handler interface ----
inline constexpr const char SArgNotByRef[] = "Method expects argument %d as variable reference";
// Differs from SArgNotByRef in the final words only. Whether arguments count from 0 or 1 is up to
// the caller, as %d prints the number unchanged.
inline constexpr const char SArgNotAClass[] = "Method expects argument %d as class reference";

// ---- class registry ----
inline constexpr const char SListIndexError[] = "List index out of bounds (%d)";
inline constexpr const char SInvalidEnumTypeInfo[] = "Invalid type information on call to AddEnumeration";
inline constexpr const char SVariableUnassigned[] = "Variable is unassigned or not a variant";
inline constexpr const char SInvalidDefaultInstance[] = "Invalid zoDovido default instance";
inline constexpr const char SUndefinedDefaultInstanceClass[] = "Undefined default instance class '%s'";
// The trailing line break lets a detail text follow on the next line, such as the one
// SImplicitMemberMissing makes: Member "TList.Add" not found.
inline constexpr const char SImplicitClassRefError[] = "Error loading implicit class reference.\r\n";
inline constexpr const char SImplicitMemberMissing[] = "Member \"%s.%s\" not found";
inline constexpr const char SObjectClassUnknown[] = "Class of object '%s' is unknown";

// ---- member access ----
inline constexpr const char SObjectRequiredProperty[] = "Object or Record required to access property: '%s'";
inline constexpr const char SObjectRequiredMethod[] = "Object or Record required to access method: '%s'";
// Covers a name whose kind is open, while SUnknownProperty and SUnknownMethod say which kind was
// sought. All three quote the name after a colon.
inline constexpr const char SUnknownPropertyOrMethod[] = "Unknown property or method: '%s'";
inline constexpr const char SPropertyCalledAsMethod[] = "Property '%s' cannot be called as a method";
inline constexpr const char SPropertyNotReadable[] = "Property '%s' cannot be readed";
inline constexpr const char SPropertyNotWritable[] = "Property '%s' cannot be written";
inline constexpr const char SAssignToMethod[] = "Assign to method '%s' is not allowed";
inline constexpr const char SUnknownProperty[] = "Unknown property: '%s'";
inline constexpr const char SUnknownMethod[] = "Unknown method: '%s'";
inline constexpr const char SMethodNotDefined[] = "Method '%s' was not defined";
// Takes the name, the minimum and the maximum: Insert, 1 and 3 give "Expected 1 to 3 parameters".
// It reads like SNotEnoughParams up to the first number, so a matcher must look past that number
// to tell them apart.
inline constexpr const char SNotEnoughParamsRange[] = "Not enough actual parameters for method '%s'. Expected %d to %d parameters";
inline constexpr const char SNotEnoughParams[] = "Not enough actual parameters for method '%s'. Expected %d parameters";
// The number is the expected count, not the count that was passed.
inline constexpr const char STooManyParams[] = "Too many parameters for method '%s'. Expected %d parameters";
inline constexpr const char SInvalidTypeCastClass[] = "Invalid type cast. Class '%s' is not valid";
inline constexpr const char SInvalidTypeCastNil[] = "Invalid object to type cast (nil)";
inline constexpr const char SObjectNotOfClass[] = "Object is not of expected class '%s'";
inline constexpr const char SScriptFormInterfaceMissing[] = "IScriptBasedForm not found in ScriptFormClass";
inline constexpr const char SOleNotAvailable[] = "OLE automation is not available to access '%s'";
inline constexpr const char SNoClassRegistry[] = "No class registry to look up '%s'";

// ---- symbol tables of compiled units ----
inline constexpr const char SVarOnlyWhileRunning[] = "Variable '%s' is only available while routine '%s' is running";
// Variable, owning routine, running routine, in that order: x, Init and Run give Variable 'x' of
// routine 'Init' is not available during execution of routine 'Run'. All three are texts, so a
// swapped pair compiles without complaint.
inline constexpr const char SVarOfRoutineNotAvailable[] =
    "Variable '%s' of routine '%s' is not available during execution of routine '%s'";
inline constexpr const char SVarNotAvailable[] = "Variable '%s' is not available during execution of routine '%s'";

// ---- code generation ----
inline constexpr const char SUnknownSubroutine[] = "Unknown method ou subroutine: '%s'";
inline constexpr const char SGlobalRedeclaration[] = "Redeclaration of global identifier '%s'";
inline constexpr const char SLocalRedeclaration[] = "Redeclaration of identifier '%s'";
inline constexpr const char SUndeclaredVariable[] = "Undeclared variable '%s'";
inline constexpr const char SAssignToConstant[] = "Cannot assign a value to constant '%s'";
inline constexpr const char SStoreGlobalVarRef[] = "Internal error: Trying to generate StoreGlobalVarRef(%s)";
// Ends in a blank and has no placeholder, so anything added must be joined on after it. Passed as
// an argument it would be lost, because FormatMessage drops surplus arguments silently.
inline constexpr const char SEmptyStackPop[] = "Empty stack when trying to pop element ";
inline constexpr const char SDetachTooShort[] = "Cannot detach the last instruction of a list of fewer than two";
inline constexpr const char SReattachNotDetached[] = "Cannot reattach an instruction that was not detached";

// ---- script units ----
inline constexpr const char SSyntaxError[] = "Syntax error";
// The text nests deeper than the thread's native stack lets the compiler follow.
inline constexpr const char SNestedTooDeeply[] = "Expression nested too deeply";
inline constexpr const char SClearWhileRunning[] = "Cannot clear script while script is running.";
inline constexpr const char SCompileWhileRunning[] = "Cannot compile script while script is running.";
inline constexpr const char SSourceChangeWhileRunning[] = "Cannot change script source code while script is running.";
inline constexpr const char SLoadWhileRunning[] = "Cannot load code from stream while script is running.";
inline constexpr const char SFormFileMissing[] = "Cannot find form file \"%s\".";
// Holds the same characters as SSourcePosition, so the text alone cannot tell a compile position
// from a run-time one. It opens with a full stop and a line break: "Syntax error" followed by this
// with 4 and 9 gives "Syntax error." and, on the next line, "Source position: 4,9".
inline constexpr const char SCompileErrorSourcePosition[] = ".\r\nSource position: %d,%d";
// Ends in a colon and a blank so the message can follow on the same line: Main and "Syntax error"
// give "Unit Main: Syntax error". SRuntimeErrorUnitPrefix has the same shape with other opening
// words.
inline constexpr const char SCompileErrorUnitPrefix[] = "Unit %s: ";
inline constexpr const char SRuntimeErrorUnitPrefix[] = "File library %s: ";
// Features of a unit whose support is not part of the engine yet.
inline constexpr const char SNotYetSupported[] = "%s is not supported by this engine yet";

}  // namespace wsmsg

// ---- scripter ----
namespace wsmsg {
// Each later group reopens the same wsmsg namespace, so a constant's name must be unique across
// all groups, not just within its own.
inline constexpr const char SDefaultScriptNotAvailable[] = "Default script is not available";
inline constexpr const char SCompiledChangeWhileRunning[] = "Cannot change compiled property while script is running.";
inline constexpr const char SUseSetProc[] = "Use SetProc instead";
inline constexpr const char SRemoveScriptWhileRunning[] = "Cannot remove script while script is running.";
inline constexpr const char SInvalidRoutineUnitIdentity[] = "'%s' is not a valid integer value";
inline constexpr const char SScriptOfOtherScripter[] = "Script unit does not belong to this scripter";
}  // namespace wsmsg

// ---- compiled-code image ----
namespace wsmsg {
inline constexpr const char SInvalidImageSignature[] = "Invalid executable file signature";
// Found version first, expected version second: 3 and 5 give "3 not is a valid executable file
// version, expected 5".
inline constexpr const char SInvalidImageVersion[] = "%d not is a valid executable file version, expected %d";
// The bracketed argument carries the cause. Texts below that start in lower case, such as
// SImageTruncated, are clauses that read well in that place.
inline constexpr const char SUnableToReadStream[] = "Unable to read stream (%s)";
inline constexpr const char SUnableToWriteStream[] = "Unable to write stream (%s)";
inline constexpr const char SUnableToSaveFile[] = "Unable to save file %s";
// What the reader and the check of a loaded image refuse.
inline constexpr const char SImageTruncated[] = "the image ends inside %s";
// The first placeholder says what is counted and the second is the value met. %d keeps the sign,
// so symbol and -1 give "invalid symbol count -1".
inline constexpr const char SImageBadCount[] = "invalid %s count %d";
inline constexpr const char SImageBadLength[] = "invalid %s length %d";
inline constexpr const char SImageBadSymbolInfo[] = "invalid symbol info (%s)";
inline constexpr const char SImageBadInstruction[] = "Invalid compiled code: instruction %d (%s): %s";
inline constexpr const char SImageBadRoutine[] = "Invalid compiled code: routine '%s': %s";
}  // namespace wsmsg

// ---- scripter registration and libraries ----
namespace wsmsg {
inline constexpr const char SLibraryNotFound[] = "Library '%s' not found";
inline constexpr const char SCircularUnitReference[] = "Circular reference for unit %s.";
inline constexpr const char SCannotAddFormWithoutName[] = "Cannot add form without a name";
inline constexpr const char SCannotAddDataModuleWithoutName[] = "Cannot add data module without a name";
inline constexpr const char SScriptMethodNotSpecified[] = "Could not execute script-based method. Property/method not specified.";
inline constexpr const char SAccessViolationNullObject[] = "Access Violation: Object reference in null";
inline constexpr const char SNoLibraryHost[] = "Unit '%s' cannot serve as a library: the host keeps no libraries";
}  // namespace wsmsg

// ---- event binding ----
namespace wsmsg {
inline constexpr const char SInvalidEventTypeInfo[] = "Invalid procedure type information on DefineEventAdapter";
// Shares the ending "on DefineEventAdapter" with the texts before and after it; the opening words
// say whether the type information, the class or the method was refused.
inline constexpr const char SInvalidDispatcherClass[] = "Invalid class reference on DefineEventAdapter";
inline constexpr const char SInvalidDispatcherMethod[] = "Invalid method pointer on DefineEventAdapter";
inline constexpr const char SInvalidEventProperty[] = "Invalid property (event) information or property is not published";
inline constexpr const char SEventAdapterNotDefined[] = "Event adapter not defined for '%s' property (%s)";
inline constexpr const char SCannotSetEvent[] = "Cannot set event without an instance and a published property name";
inline constexpr const char SCannotUnsetEvent[] = "Cannot unset event without an instance and a published property name";
// One letter, the s in "events", separates this from SCannotUnsetEvent, so a search for "Cannot
// unset event" finds both.
inline constexpr const char SCannotUnsetEvents[] = "Cannot unset events without an instance and a published property name";
}  // namespace wsmsg

// ---- script classes and forms ----
namespace wsmsg {
inline constexpr const char SObjectNoScripter[] = "Cannot creat script-based object: Scripter property of machine is not specified.";
inline constexpr const char SObjectNoCurrentClass[] = "Cannot create script-based object: CurrentClass not specified.";
inline constexpr const char SObjectNoBaseScript[] = "Cannot create script-based object: BaseScript not assigned.";
inline constexpr const char SInvalidScriptFormClass[] =
    "Invalid value for property ScriptFormClass. Class %s does not implement interface IScriptBasedForm";
inline constexpr const char SAssertionFailure[] = "Assertion failure";
// A class or form declared where the host offers no script classes.
inline constexpr const char SNoScriptClasses[] = "Script class '%s' cannot be declared: the host has no script classes";
}  // namespace wsmsg

// ---- registration by type information ----
namespace wsmsg {
inline constexpr const char SIndexedPropertyNoAccessor[] = "Could not find getter or setter for indexed property.";
inline constexpr const char SRecordMethodNoTypeInfo[] = "Cannot execute record method. No type info available.";
// A call whose argument count fits no overload of the host method (method name, count).
inline constexpr const char SNoOverloadForArgCount[] = "No overload of method '%s' takes %d argument(s)";
// A member a handler serves is missing from the type information of the object's class.
inline constexpr const char SRttiMemberNotFound[] = "Member '%s' not found in the type information of class %s";
// Member first, class second, the same order as in SRttiMemberNotFound, and only the member is
// quoted.
inline constexpr const char SRttiNoInstance[] = "Member '%s' needs an instance of class %s";
// The colon after %s is literal, as the formatter takes just one character after the percent sign.
inline constexpr const char SNotARecordType[] = "Cannot create a record of type %s: it is no record type";
}  // namespace wsmsg
