#pragma once
// The form-template parts of the data-access step: TOpenFormParams (part 1), TPSelectedInfo
// (part 6), the constants of the five template enumerations (part 11) and the process-wide
// selected values as the object "qvTemplateValues" (part 12).

class TwsCustomScripter;

void QvRegisterOpenFormParams(TwsCustomScripter& scripter);
void QvRegisterSelectedInfoClass(TwsCustomScripter& scripter);
void QvRegisterFormTemplateConstants(TwsCustomScripter& scripter);
void QvRegisterTemplateValuesObject(TwsCustomScripter& scripter);
