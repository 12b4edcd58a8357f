#pragma once
// The project open in the IDE: its documents (owned), the active one and the breakpoints.

#include "ide/model/breakpoints.h"
#include "ide/model/document.h"

#include <memory>
#include <vector>

class TIDEProject {
public:
    TIDEProject();
    ~TIDEProject();
    TIDEProject(const TIDEProject&) = delete;
    TIDEProject& operator=(const TIDEProject&) = delete;

    void Clear();
    int Count() const { return int(FDocuments.size()); }
    // EArgumentOutOfRangeException outside 0..Count-1.
    TIDEDocument* GetDocument(int Index) const;
    int ActiveIndex() const { return FActiveIndex; }
    // Null when ActiveIndex is outside the list.
    TIDEDocument* ActiveDocument() const;
    TIDEBreakpointList& Breakpoints() { return FBreakpoints; }
    const TIDEBreakpointList& Breakpoints() const { return FBreakpoints; }

    TIDEDocument* AddDocument();
    void RemoveDocument(int Index);
    int IndexOfName(const QString& AName) const;
    bool OpenDocument(int Index);
    bool CloseDocument(int Index);
    void SetActiveIndex(int Index);

private:
    bool Valid(int Index) const { return Index >= 0 && Index < Count(); }
    std::vector<std::unique_ptr<TIDEDocument>> FDocuments;
    TIDEBreakpointList FBreakpoints;
    int FActiveIndex = -1;
};
