// Form text for UI tests: texts written line by line, and round trips through a form.
#pragma once

#include "platform/ui/form.h"
#include "platform/ui/formtext.h"

#include <QStringList>

#include <initializer_list>

namespace uitest {

// The lines, each ended CRLF as the writer ends them.
inline QString Lines(std::initializer_list<const char*> lines) {
  QString s;
  for (const char* l : lines) s += QString::fromUtf8(l) + QStringLiteral("\r\n");
  return s;
}

// `text` read into a new form and written back; the read's problems go to `errors`.
inline QString RoundTrip(const QString& text, QStringList* errors = nullptr) {
  TForm form;
  TFormText ft;
  ft.Read(text, &form);
  if (errors) *errors = ft.Errors;
  return ft.Write(&form);
}

}  // namespace uitest
