// The built-in table of the control classes the form designer can place: 23 platform controls
// and 49 of the product's own, in palette order, with their container and design-guide flags and
// the size a newly placed instance gets. Form texts name these classes exactly as written here.
#pragma once

#include <QList>
#include <vector>

class TClassInfo;

struct TQvDesignerComponentInfo {
  const TClassInfo* CompClass = nullptr;
  bool CanParent = false;
  bool DesignGuide = false;
  float DefaultWidth = 0;
  float DefaultHeight = 0;
};

// A new copy of the 72 rows, in table order.
std::vector<TQvDesignerComponentInfo> BuildDesignerCatalog();

// Registers the table's classes for streaming, once per process (later calls do nothing).
void RegisterDesignerCatalogClasses();

// Registers one class for streaming unless the registry already knows a class of that name
// (also a different one). Null and non-persistent classes are ignored.
void RegisterClassForStreaming(const TClassInfo* cls);

// The classes a catalogue class streams as its own children (list items, columns); the designer
// creates these besides the catalogue's classes and the form.
QList<const TClassInfo*> DesignerPartClasses();
