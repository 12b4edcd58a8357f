// The compile-error texts the code generation of the script languages shares. Hosts and the
// error translator match these texts, so they stay exactly as they are (typos included).
#pragma once

namespace wsmsg::cg {

// Most of these are templates for FormatMessage: the arguments fill the placeholders in the order
// listed at the call, so their number, kind and order must match the callers.
inline constexpr const char SIllegalRedeclaration[] = "Illegal redeclaration of routine '%s'";
// The line break belongs to the text, so the message spans two lines.
inline constexpr const char SIllegalReimplementation[] =
    "Illegal reimplementation of routine '%s'.\r\nUse forward clause for prototyping";
inline constexpr const char SDiffersFromDeclaration[] = "Implementation of routine '%s' differs from previous declaration";
inline constexpr const char SBreakOutsideLoop[] = "BREAK allowed only inside FOR, WHILE or REPEAT";
inline constexpr const char SContinueOutsideLoop[] = "CONTINUE allowed only inside FOR, WHILE or REPEAT";
inline constexpr const char SWithObjectRequired[] = "Object required in \"with\" clause";
// The blank before the line break is part of the text as well.
inline constexpr const char SWithUndefinedClass[] =
    "Undefined class in \"with\" clause. \r\nCast the expression to a known class or use a variable that was declared "
    "with a defined class";
// Has no placeholder and is passed on as it is, like the two indexation texts further down.
inline constexpr const char SWithVariables[] = "\"With\" clause is not supporting variables yet";

// ImplicitOrUnknown picks one of these four for a member: the "Unknown" texts if an object was
// reached, the "Object required" ones if there was none, each in a form for methods and one for
// other names.
inline constexpr const char SUnknownMemberMethod[] = "Unknown member method: '%s'";
inline constexpr const char SObjectRequiredMethod[] = "Object required to access member method: '%s'";
inline constexpr const char SUnknownMemberIdentifier[] = "Unknown member identifier: '%s'";
inline constexpr const char SObjectRequiredMember[] = "Object required to access member: '%s'";
// Used for a name that is not a member and was written with P set; the next text is for the
// remaining names.
inline constexpr const char SUnknownRoutine[] = "Unknown method or routine: '%s'";
inline constexpr const char SUnknownIdentifier[] = "Unknown identifier or variable is not declared: '%s'";
// Reported when a variable stands alone as a statement.
inline constexpr const char SVariableCalled[] = "Variable '%s' cannot be called as a function or routine";
inline constexpr const char SAssignToRoutine[] = "Assign to routine '%s' is not allowed";
// Takes the name first, then the declared argument count, as does the next text.
inline constexpr const char SNotEnoughRoutineArgs[] = "Not enough actual parameters for subroutine '%s'. Expected %d parameters";
inline constexpr const char STooManyRoutineArgs[] = "Too many parameters for subroutine '%s'. Expected %d parameters";
// Raised at the first argument that should have been a variable; the method counterpart is
// SMethodExpectsRef.
inline constexpr const char SRoutineExpectsRef[] = "Subroutine '%s' expects variable reference";
inline constexpr const char SCallIndexation[] = "Call indexation as an array is not supported";
inline constexpr const char SCastObjectRequired[] = "Object required to cast to '%s'";
inline constexpr const char SPropertyCalled[] = "Property '%s' cannot be called as a method";
inline constexpr const char SPropertyNotReadable[] = "Property '%s' cannot be read";
inline constexpr const char SPropertyNotWritable[] = "Property '%s' cannot be written";
// The number is the property's own index count, not the one the script used.
inline constexpr const char SPropertyIndexing[] = "Invalid array indexing for property '%s'. Expected %d dimensions";
inline constexpr const char SMethodNoResult[] = "Method '%s' not result any value";
// Reported if a further member follows a call whose result is neither a class nor a variant.
inline constexpr const char SMethodNoObject[] = "Method '%s' not result an object";
inline constexpr const char SMethodUndefined[] = "Method '%s' was not defined";
inline constexpr const char SAssignToMethod[] = "Assign to method '%s' is not allowed";
// Expects the name, the minimum and the maximum. It is chosen only if the method has default
// arguments; otherwise the next text, with a single count, is used.
inline constexpr const char SNotEnoughMethodArgsRange[] =
    "Not enough actual parameters for method '%s'. Expected %d to %d parameters";
inline constexpr const char SNotEnoughMethodArgs[] = "Not enough actual parameters for method '%s'. Expected %d parameters";
inline constexpr const char STooManyMethodArgs[] = "Too many parameters for method '%s'. Expected %d parameters";
inline constexpr const char SMethodExpectsRef[] = "Method '%s' expects variable reference";
inline constexpr const char SMethodIndexation[] = "Method indexation as an array is not supported";
// Puts its value in double quotes, unlike the single quotes of the other texts.
inline constexpr const char SInvalidNumber[] = "Invalid number \"%s\"";
inline constexpr const char SInvalidInteger[] = "'%s' is not a valid integer value";

}  // namespace wsmsg::cg
