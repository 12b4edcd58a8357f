#pragma once
// The SQL panel of the project's cloud tables: a table list in a popup, an SQL memo, Run (F5) and
// Schema (Alt+F1). Results and schemas go to the host through events; the host shows them.
// Replies count only while their ticket is current, the frame lives and the host agrees.
//
// A picked table whose name is not a plain identifier (letters, digits, "_", at most one ".") is
// put into the query in brackets ("]" doubled) and left unrun for the user to check: the name
// comes from the service and must not become SQL of its own.

#include "ide/cloud/cloudtables.h"
#include "ide/workbench/kit/panelwait.h"
#include "platform/ui/stdctrls.h"

#include <functional>
#include <memory>

class TKitButton;
class TKitListBox;
class TPopup;
class TRectangle;
class TSyntaxMemo;
class TIDETheme;

enum TIDECloudWaitKind { cwQuery, cwSchema };

using TIDECloudQueryCanAcceptEvent = std::function<bool()>;
using TIDECloudQueryResultEvent = std::function<void(TObject* ASender, const TCloudQueryTable& ATable)>;
using TIDECloudSchemaEvent = std::function<void(TObject* ASender, const TCloudQueryTable& ATable)>;
using TIDECloudWaitEvent = std::function<void(TObject* ASender, TIDECloudWaitKind AKind, bool ABusy)>;

// True for letters, digits and "_" in one or two non-empty parts joined by ".".
bool IsPlainSqlIdentifier(const QString& AName);
// "[" + name with "]" doubled + "]".
QString BracketQuoteSqlName(const QString& AName);

class TFrameCloudQuery : public TFrame {
public:
    explicit TFrameCloudQuery(TComponent* AOwner = nullptr);
    ~TFrameCloudQuery() override;

    void Prepare();
    void ApplyStrings();
    // Paints the frame in the theme (kept for Prepare); nothing more without one.
    void ApplyTheme(TIDETheme* ATheme);
    void InvalidateRequests();
    void RunQuery();
    void RequestSchema();
    void SetSql(const QString& ASql);
    bool SqlMemoFocused() const;
    QString SelectedTableName() const { return FSelectedTable.trimmed(); }
    void BtnTablesClick();
    // A click on a table of the list.
    void TablePicked(const QString& AName);
    void SqlMemoKeyDown(quint16& AKey, QChar& AKeyChar, TShiftState AShift);

    TSyntaxMemo* SqlMemo() const { return FSqlMemo; }
    TKitButton* BtnRun() const { return FBtnRun; }
    TKitButton* BtnSchema() const { return FBtnSchema; }
    TKitButton* BtnTables() const { return FBtnTables; }
    TKitListBox* TableList() const { return FList; }
    TLabel* EmptyLabel() const { return FLblEmpty; }
    TPopup* TablePopup() const { return FPopup; }
    bool Busy() const { return FBusy; }
    bool TablesBusy() const { return FTablesBusy; }
    const QList<TCloudTableInfo>& Tables() const { return FTables; }
    TIDETheme* Theme() const { return FTheme; }
    TRectangle* RectBg() const { return FRectBg; }
    const TIDEPanelWait& RootWait() const { return FRootWait; }
    const TIDEPanelWait& PopupWait() const { return FPopupWait; }

    TIDECloudQueryCanAcceptEvent OnCanAccept;
    TIDECloudQueryResultEvent OnResult;
    TIDECloudSchemaEvent OnSchemaReady;
    TIDECloudWaitEvent OnWait;

private:
    void EnsureTablePopup();
    void FillTableList();
    void LoadTables();
    void BeginRequest();
    bool CanAcceptReply(int ATicket) const;
    bool CanAcceptTables(int ATicket) const;
    void SetBusy(bool ABusy);
    void SetTablesBusy(bool ABusy);
    void UpdateWaits();
    void ApplyMemoColors();
    void StyleTableList();
    void DoWait(TIDECloudWaitKind AKind, bool ABusy);
    void ShowApiError(const QString& AUserMessage);
    bool ProjectSelected(QString& AFirm, QString& AProject) const;

    bool FBusy = false, FTablesBusy = false, FAccepting = false;
    int FLoadGen = 0, FLoadTicket = 0;
    // The table list's own tickets: a query started while the list loads leaves its reply valid.
    int FTablesGen = 0, FTablesTicket = 0;
    QList<TCloudTableInfo> FTables;
    QString FSelectedTable;
    TIDETheme* FTheme = nullptr;
    TIDEPanelWait FRootWait, FPopupWait;
    TRectangle* FRectBg = nullptr;
    TLayout* FLytRoot = nullptr;
    TLabel* FLblTitle = nullptr;
    TKitButton *FBtnRun = nullptr, *FBtnSchema = nullptr, *FBtnTables = nullptr;
    TLayout* FLytSql = nullptr;
    TPopup* FPopup = nullptr;
    TLayout* FPopupBody = nullptr;
    TKitListBox* FList = nullptr;
    TLabel* FLblEmpty = nullptr;
    TSyntaxMemo* FSqlMemo = nullptr;
    // Expires with the frame: replies that arrive later find it gone.
    std::shared_ptr<TFrameCloudQuery*> FAlive;
};
