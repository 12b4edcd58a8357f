#pragma once
// Binding a dataset row to a form without data-aware controls: FieldsToPanel copies the
// current record into the panel's editors named like the fields (names ignore case), and
// PanelToFields copies them back (the script posts). Editors: TEdit, TMemo, TQvProEdit,
// TNumberBox, TCheckBox, TSwitch, TDateEdit, TComboBox; other controls are searched through.
// Conversion failures clear the field; they never raise.

class TDataSet;
class TFmxObject;
class TwsCustomScripter;
class QString;

// Nothing for nil; "FieldsToPanel needs an open query on a row." without a current record.
void QvFieldsToPanel(TDataSet* query, TFmxObject* panel);
// Nothing for nil; "PanelToFields needs an open query." on a closed dataset; a browsing
// dataset goes into edit state.
void QvPanelToFields(TDataSet* query, TFmxObject* panel);
// The first editor named `name` (ignoring case), depth first from `root`; nil when none.
TFmxObject* QvFindFieldEditor(TFmxObject* root, const QString& name);

// Part 9 of the data-access step: the global routines FieldsToPanel and PanelToFields.
void QvRegisterFieldPanelRoutines(TwsCustomScripter& scripter);
