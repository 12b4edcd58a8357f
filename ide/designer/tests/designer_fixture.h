// A designer on an offscreen host with the IDE catalogue, and a form document to load.
#pragma once

#include "ide/designer/componentcatalog.h"
#include "ide/designer/designer.h"
#include "ide/model/commands.h"
#include "ide/model/document.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/form.h"

#include <QRectF>
#include <gtest/gtest.h>

#include <memory>

// Gives each test its own host, catalogue, designer and document. A test sets the design text,
// loads it, edits through Designer and reads the result with Save.
class DesignerTest : public ::testing::Test {
protected:
  DesignerTest() {
    Host->SetBounds(0, 0, 800, 600);
    Catalog.RegisterDefaults();
    Designer = std::make_unique<TIDEDesigner>(nullptr);
    Designer->SetCatalog(&Catalog);
    Designer->AttachHost(Host.get());
    Doc.Name = QStringLiteral("Form1");
    Doc.Kind = ukForm;
  }
  // The designer goes first, while the document it may have loaded still exists; Doc is declared
  // after it and would otherwise be destroyed earlier.
  ~DesignerTest() override { Designer.reset(); }

  void SetDesign(const QString& text) { Doc.ContentDes().SetText(text); }
  QString Design() const { return Doc.ContentDes().Text(); }
  QString Events() const { return Doc.ContentEvents().Text(); }
  void Load() { Designer->LoadFromDocument(&Doc); }
  // Writes the designer's state into Doc, so Design and Events also show the new state afterwards.
  QString Save() {
    Designer->SaveToDocument(&Doc);
    return Design();
  }

  // The designer keeps pointers to the host and the catalogue, so both are declared before it and
  // outlive it.
  std::unique_ptr<TForm> Host = std::make_unique<TForm>(nullptr);
  TIDEComponentCatalog Catalog;
  std::unique_ptr<TIDEDesigner> Designer;
  TIDEDocument Doc;
};

// Lines joined with CR LF, each line ended.
inline QString Crlf(std::initializer_list<const char*> lines) {
  QString s;
  for (const char* l : lines) s += QString::fromUtf8(l) + QStringLiteral("\r\n");
  return s;
}

// Texts show as text in failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QRectF& r, std::ostream* os) {
  *os << '(' << r.x() << ", " << r.y() << ' ' << r.width() << " x " << r.height() << ')';
}
