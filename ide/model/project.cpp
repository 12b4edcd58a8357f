/*
 * Keeps the document list, the active index and the breakpoints in step. Documents are addressed
 * by position, with -1 for no active one, and the methods check positions through Valid before
 * touching the list. Opening or activating a document sets both its open flag and the index;
 * closing the active one looks for another open document.
 */
#include "ide/model/project.h"

#include "platform/rtl/strutils.h"

TIDEProject::TIDEProject() = default;
TIDEProject::~TIDEProject() = default;

void TIDEProject::Clear()
{
    FDocuments.clear();
    FBreakpoints.Clear();
    FActiveIndex = -1;
}

TIDEDocument* TIDEProject::GetDocument(int Index) const
{
    if (!Valid(Index))
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    return FDocuments[size_t(Index)].get();
}

TIDEDocument* TIDEProject::ActiveDocument() const
{
    return Valid(FActiveIndex) ? FDocuments[size_t(FActiveIndex)].get() : nullptr;
}

TIDEDocument* TIDEProject::AddDocument()
{
    // Each document has its own allocation, so pointers from earlier calls stay valid while the
    // vector grows. They end with RemoveDocument or Clear.
    FDocuments.push_back(std::make_unique<TIDEDocument>());
    return FDocuments.back().get();
}

void TIDEProject::RemoveDocument(int Index)
{
    if (!Valid(Index))
        return;
    // Copied because erasing destroys the document, and the breakpoints are removed by name
    // afterwards.
    const QString name = FDocuments[size_t(Index)]->Name;
    FDocuments.erase(FDocuments.begin() + Index);
    FBreakpoints.RemoveUnit(name);
    if (FActiveIndex >= Count())
        FActiveIndex = Count() - 1;
}

int TIDEProject::IndexOfName(const QString& AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(FDocuments[size_t(i)]->Name, AName))
            return i;
    return -1;
}

bool TIDEProject::OpenDocument(int Index)
{
    if (!Valid(Index))
        return false;
    FDocuments[size_t(Index)]->IsOpen = true;
    FActiveIndex = Index;
    return true;
}

bool TIDEProject::CloseDocument(int Index)
{
    if (!Valid(Index))
        return false;
    TIDEDocument* doc = FDocuments[size_t(Index)].get();
    // A unit of the main module cannot be closed.
    if (!doc->IsOpen || SameText(doc->ModName, kMainModule))
        return false;
    doc->IsOpen = false;
    if (FActiveIndex == Index) {
        FActiveIndex = -1;
        // The nearest open document to the left wins, then the nearest to the right. With 0 and 3
        // open, closing 2 activates 0. If none is open, the index stays -1.
        for (int i = Index - 1; i >= 0 && FActiveIndex < 0; --i)
            if (FDocuments[size_t(i)]->IsOpen)
                FActiveIndex = i;
        for (int i = Index + 1; i < Count() && FActiveIndex < 0; ++i)
            if (FDocuments[size_t(i)]->IsOpen)
                FActiveIndex = i;
    }
    return true;
}

void TIDEProject::SetActiveIndex(int Index)
{
    // An invalid index clears the selection, whereas OpenDocument leaves it unchanged.
    if (!Valid(Index)) {
        FActiveIndex = -1;
        return;
    }
    FDocuments[size_t(Index)]->IsOpen = true;
    FActiveIndex = Index;
}
