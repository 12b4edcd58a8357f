/*
 * Copies values between the current row of a dataset and the editors on a panel, matching a field
 * to an editor by name without regard to case. Both directions walk the fields, look up an editor
 * anywhere below the panel and convert by editor class first, then by field type. Text from
 * editors passes through one parser that clears the field when the text is blank or cannot be
 * read. The two script routines at the end only unpack their arguments and call the public
 * functions.
 */
#include "services/legacy/field_panel.h"

#include "components/pro/pro_edit.h"
#include "engine/scripter/scripter.h"
#include "engine/vm/machine.h"
#include "platform/data/dataset.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/edits.h"
#include "platform/ui/numberbox.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"

#include <cmath>

namespace {

// Classes accepted here need a branch in both FieldToEditor and EditorToField; without one, a
// matching editor would be found and then silently skipped.
bool IsFieldEditor(const TFmxObject* o) {
  return dynamic_cast<const TEdit*>(o) || dynamic_cast<const TMemo*>(o) || dynamic_cast<const TQvProEdit*>(o) ||
         dynamic_cast<const TNumberBox*>(o) || dynamic_cast<const TCheckBox*>(o) || dynamic_cast<const TSwitch*>(o) ||
         dynamic_cast<const TDateEdit*>(o) || dynamic_cast<const TComboBox*>(o);
}

bool IsInteger(TFieldType t) {
  switch (t) {
  case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord: case ftShortint:
  case ftByte: return true;
  default: return false;
  }
}

bool IsFloat(TFieldType t) {
  switch (t) {
  case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle: return true;
  default: return false;
  }
}

bool IsDate(TFieldType t) {
  switch (t) {
  case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftTimeStampOffset: return true;
  default: return false;
  }
}

// Any other text counts as false, including "yes" and "2".
bool TextToBool(const QString& s) {
  const QString t = Trim(s);
  return t == u'1' || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
         t.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}

// The default format settings are tried first and the invariant ones second, so a text valid in
// both takes the default reading.
bool TextToFloat(const QString& s, double& v) {
  const QString t = Trim(s);
  return TryStrToFloat(t, v) || TryStrToFloat(t, v, TFormatSettings::Invariant());
}

// From the most local form to the most general: date with time, date alone, then ISO 8601.
bool TextToDateTime(const QString& s, TDateTime& v) {
  const QString t = Trim(s);
  return TryStrToDateTime(t, v) || TryStrToDate(t, v) || TryISO8601ToDate(t, v, true);
}

// A required field receives an empty text in place of null.
void ClearField(TField* f) {
  if (f->Required()) f->SetAsString(QString());
  else f->Clear();
}

void SetFieldInteger(TField* f, qint64 v) {
  if (f->DataType() == ftLargeint) f->SetAsLargeInt(v);
  else f->SetAsInteger(qint32(v));
}

// nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives
// 4.
qint64 RoundHalfEven(double v) { return qint64(std::nearbyint(v)); }

void SetFieldFromText(TField* f, const QString& text) {
  const QString t = Trim(text);
  if (t.isEmpty()) {
    ClearField(f);
    return;
  }
  const TFieldType type = f->DataType();
  if (IsInteger(type)) {
    qint64 i = 0;
    double d = 0;
    // Whole numbers are parsed as integers first, because a double cannot hold every 64-bit value
    // exactly. "2.5" fails that, is read as a float and stored as 2; "abc" fails both and clears
    // the field.
    if (TryStrToInt64(t, i)) SetFieldInteger(f, i);
    else if (TextToFloat(t, d)) SetFieldInteger(f, RoundHalfEven(d));
    else ClearField(f);
  } else if (type == ftBoolean) {
    f->SetAsBoolean(TextToBool(t));
  } else if (IsFloat(type)) {
    double d = 0;
    if (TextToFloat(t, d)) f->SetAsFloat(d);
    else ClearField(f);
  } else if (IsDate(type)) {
    TDateTime d = 0;
    if (TextToDateTime(t, d)) f->SetAsDateTime(d);
    else ClearField(f);
  } else {
    // Text fields get the untrimmed text, so " ab " keeps its blanks; only an entirely blank text
    // was cleared above.
    f->SetAsString(text);
  }
}

void FieldToEditor(const TField* f, TFmxObject* e) {
  if (auto* n = dynamic_cast<TNumberBox*>(e)) {
    // A null number is shown as 0.
    n->SetValue(f->IsNull() ? 0.0 : f->AsFloat());
  } else if (auto* c = dynamic_cast<TCheckControl*>(e); c && (dynamic_cast<TCheckBox*>(e) || dynamic_cast<TSwitch*>(e))) {
    QString text;
    // Everything goes through text so that one rule decides: an integer field holding 1 checks the
    // box, while 0, 2 or null leaves it unchecked.
    if (!f->IsNull()) text = f->DataType() == ftBoolean ? (f->AsBoolean() ? QStringLiteral("True") : QStringLiteral("False")) : f->AsString();
    c->SetIsChecked(TextToBool(text));
  } else if (auto* d = dynamic_cast<TDateEdit*>(e)) {
    if (f->IsNull()) {
      d->SetIsEmpty(true);
    } else {
      d->SetIsEmpty(false);
      d->SetDate(f->AsDateTime());
    }
  } else if (auto* cb = dynamic_cast<TComboBox*>(e)) {
    // The selection is reset first, so a null or a value missing from the list leaves nothing
    // selected. With duplicate items the first match wins.
    cb->SetItemIndex(-1);
    if (!f->IsNull())
      for (int i = 0; i < cb->Count(); ++i)
        if (cb->Items()->Strings(i).compare(f->AsString(), Qt::CaseInsensitive) == 0) {
          cb->SetItemIndex(i);
          break;
        }
  } else if (auto* p = dynamic_cast<TQvProEdit*>(e)) {
    p->SetText(f->AsString());
  } else if (auto* ed = dynamic_cast<TEdit*>(e)) {
    ed->SetText(f->AsString());
  } else if (auto* m = dynamic_cast<TMemo*>(e)) {
    m->SetText(f->AsString());
  }
}

// The reverse of FieldToEditor. Number boxes, check controls and date edits pass typed values
// where the field type allows it; the rest go through SetFieldFromText.
void EditorToField(TFmxObject* e, TField* f) {
  const TFieldType type = f->DataType();
  if (auto* n = dynamic_cast<TNumberBox*>(e)) {
    if (IsInteger(type)) SetFieldInteger(f, RoundHalfEven(n->Value()));
    else if (type == ftBoolean) f->SetAsBoolean(n->Value() != 0);
    else if (IsFloat(type)) f->SetAsFloat(n->Value());
    else SetFieldFromText(f, n->Text());
  } else if (auto* c = dynamic_cast<TCheckControl*>(e); c && (dynamic_cast<TCheckBox*>(e) || dynamic_cast<TSwitch*>(e))) {
    if (type == ftBoolean) f->SetAsBoolean(c->IsChecked());
    else SetFieldFromText(f, c->IsChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  } else if (auto* d = dynamic_cast<TDateEdit*>(e)) {
    if (d->IsEmpty()) ClearField(f);
    else f->SetAsDateTime(d->Date());
  } else if (auto* cb = dynamic_cast<TComboBox*>(e)) {
    // No selection gives an empty text, which clears the field.
    SetFieldFromText(f, cb->ItemIndex() < 0 ? QString() : cb->Items()->Strings(cb->ItemIndex()));  // a combo box has no text of its own
  } else if (auto* p = dynamic_cast<TQvProEdit*>(e)) {
    SetFieldFromText(f, p->Text());
  } else if (auto* ed = dynamic_cast<TEdit*>(e)) {
    SetFieldFromText(f, ed->Text());
  } else if (auto* m = dynamic_cast<TMemo*>(e)) {
    SetFieldFromText(f, m->Text());
  }
}

// Calculated and lookup kinds are left out, since their values are not entered by the user.
bool FieldIsWritable(const TField* f) {
  return !f->ReadOnly() && (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc);
}

// An argument of another class casts to null, and the call then does nothing.
void FieldsToPanelProc(TwsVirtualMachine* m) {
  auto* q = dynamic_cast<TDataSet*>(TQuorvelRttiBridge::InputObject(m, 0));
  auto* p = dynamic_cast<TFmxObject*>(TQuorvelRttiBridge::InputObject(m, 1));
  if (q && p) QvFieldsToPanel(q, p);
}

void PanelToFieldsProc(TwsVirtualMachine* m) {
  auto* q = dynamic_cast<TDataSet*>(TQuorvelRttiBridge::InputObject(m, 0));
  auto* p = dynamic_cast<TFmxObject*>(TQuorvelRttiBridge::InputObject(m, 1));
  if (q && p) QvPanelToFields(q, p);
}

} // namespace

// Searches depth first, starting with the root itself, and returns the first match. A control that
// has the name but is no editor is passed over, though its children are still searched.
TFmxObject* QvFindFieldEditor(TFmxObject* root, const QString& name) {
  if (!root) return nullptr;
  if (IsFieldEditor(root) && root->Name().compare(name, Qt::CaseInsensitive) == 0) return root;
  for (int i = 0; i < root->ChildrenCount(); ++i)
    if (TFmxObject* hit = QvFindFieldEditor(root->Children(i), name)) return hit;
  return nullptr;
}

void QvFieldsToPanel(TDataSet* query, TFmxObject* panel) {
  if (!query || !panel) return;
  // The row is checked up front so that no editor is changed before the exception.
  if (!query->Active() || query->CurrentRow() < 0 || query->CurrentRow() >= query->RecordCount())
    throw Exception(QStringLiteral("FieldsToPanel needs an open query on a row."));
  for (int i = 0; i < query->FieldCount(); ++i) {
    TField* f = query->Fields(i);
    if (TFmxObject* e = QvFindFieldEditor(panel, f->FieldName())) FieldToEditor(f, e);
  }
}

void QvPanelToFields(TDataSet* query, TFmxObject* panel) {
  if (!query || !panel) return;
  if (!query->Active()) throw Exception(QStringLiteral("PanelToFields needs an open query."));
  // Only a browsing dataset is switched to edit; one already editing or inserting continues as it
  // is. Nothing is posted here, so saving the row is left to the caller.
  if (query->State() == dsBrowse) query->Edit();
  for (int i = 0; i < query->FieldCount(); ++i) {
    TField* f = query->Fields(i);
    // Tested before the lookup, so an editor bound to a read-only field is simply ignored.
    if (!FieldIsWritable(f)) continue;
    if (TFmxObject* e = QvFindFieldEditor(panel, f->FieldName())) EditorToField(e, f);
  }
}

void QvRegisterFieldPanelRoutines(TwsCustomScripter& s) {
  // The order in this hint must match the indexes the two handlers read: 0 for the query, 1 for
  // the panel.
  const QString hint = QStringLiteral("AQuery:TDataSet; APanel:TFmxObject");
  s.DefineMethod(QStringLiteral("FieldsToPanel"), 2, tkNone, nullptr, QvProc<&FieldsToPanelProc>(), false, 2, hint);
  s.DefineMethod(QStringLiteral("PanelToFields"), 2, tkNone, nullptr, QvProc<&PanelToFieldsProc>(), false, 2, hint);
}
