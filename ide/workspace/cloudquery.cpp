/*
 * Lets the user write SQL in a memo, pick a table from a popup and send queries, schema requests
 * and table list requests to the cloud client for the selected firm and project. Results leave
 * through OnResult and OnSchemaReady, progress through OnWait, and failures appear as toasts.
 * Replies arrive later, so their callbacks hold a weak reference to the frame and a ticket number:
 * the first tells whether the frame still exists, the second whether the reply is still wanted.
 * Queries and schema requests share one ticket counter and busy flag, while the table list has its
 * own pair. InvalidateRequests makes the replies in flight stale and ends the waits.
 */
#include "ide/workspace/cloudquery.h"

#include "ide/cloud/apiasset.h"
#include "ide/cloud/apitypes.h"
#include "ide/cloud/quorvelapi.h"
#include "platform/ui/form.h"
#include "ide/editor/syntaxmemo.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/workspace/uihelpers.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitlistbox.h"
#include "platform/ui/menus.h"
#include "platform/ui/shapes.h"

// Accepts one name or two joined by a dot, made of letters, digits and underscores. "dbo.Orders"
// passes; "a.b.c" has three parts, "dbo." has an empty second part and "Order Details" contains a
// space, so these fail. TablePicked uses the answer to decide whether a query may run without the
// user looking at it.
bool IsPlainSqlIdentifier(const QString& AName)
{
    if (AName.isEmpty())
        return false;
    const QStringList parts = AName.split(u'.');
    if (parts.size() > 2)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty())
            return false;
        // A QChar is one UTF-16 unit, so a character beyond the basic plane comes as two
        // surrogates and makes the name fail.
        for (const QChar c : part)
            if (!(c.isLetterOrNumber() || c == u'_') || c.isSurrogate())
                return false;
    }
    return true;
}

QString BracketQuoteSqlName(const QString& AName)
{
    // Closing brackets are doubled before the outer pair is added, otherwise the final one would
    // be doubled too: "a]b" becomes "[a]]b]".
    QString inner = AName;
    inner.replace(QLatin1String("]"), QLatin1String("]]"));
    return u'[' + inner + u']';
}

// FAlive holds a pointer to the frame, and request callbacks keep only weak references to it.
// Locking one keeps the small holder alive, not the frame itself.
TFrameCloudQuery::TFrameCloudQuery(TComponent* AOwner)
    : TFrame(AOwner), FAlive(std::make_shared<TFrameCloudQuery*>(this))
{
    FRectBg = new TRectangle(this);
    FRectBg->SetParent(this);
    FRectBg->SetAlign(TAlignLayout::Contents);
    FRectBg->SetHitTest(false);
    FRectBg->Stroke()->SetKind(TBrushKind::None);
    FLytRoot = new TLayout(this);
    FLytRoot->SetParent(this);
    FLytRoot->SetAlign(TAlignLayout::Client);
    FLytRoot->Padding()->SetAll(6, 6, 6, 6);
    auto* header = new TLayout(this);
    header->SetParent(FLytRoot);
    header->SetAlign(TAlignLayout::Top);
    header->SetHeight(32);
    FLblTitle = new TLabel(this);
    FLblTitle->SetParent(header);
    FLblTitle->SetAlign(TAlignLayout::Client);
    FLblTitle->SetVisible(false);
    auto button = [&](float width, TNotifyEvent onClick) {
        auto* b = new TKitButton(this);
        b->SetParent(header);
        b->SetAlign(TAlignLayout::Right);
        b->SetWidth(width);
        b->SetHeight(32);
        KitPrepareButton(b);
        b->OnClick = onClick;
        return b;
    };
    FBtnRun = button(64, NotifyOf<TFrameCloudQuery, &TFrameCloudQuery::RunQuery>(this));
    FBtnSchema = button(68, NotifyOf<TFrameCloudQuery, &TFrameCloudQuery::RequestSchema>(this));
    FBtnTables = button(72, NotifyOf<TFrameCloudQuery, &TFrameCloudQuery::BtnTablesClick>(this));
    FLytSql = new TLayout(this);
    FLytSql->SetParent(FLytRoot);
    FLytSql->SetAlign(TAlignLayout::Client);
    FSqlMemo = new TSyntaxMemo(this);
    FSqlMemo->SetParent(FLytSql);
    FSqlMemo->SetAlign(TAlignLayout::Client);
    FSqlMemo->SetShowLineNumbers(true);
    FSqlMemo->SetEnableCompletion(false);
    FSqlMemo->SetEnableLiveCompletion(false);
    FSqlMemo->SetEnableSnippets(false);
    FSqlMemo->SetSyntaxLanguage(TSyntaxLanguage::slSql);
    // The hook captures the bare frame pointer, which is why the destructor takes it off again.
    FSqlMemo->OnKeyDownHook = [this](quint16& key, QChar& ch, TShiftState shift) { SqlMemoKeyDown(key, ch, shift); };
    // Has to come after the label and buttons are created, since it sets their texts without
    // testing the pointers.
    ApplyStrings();
}

TFrameCloudQuery::~TFrameCloudQuery()
{
    // From here on a late reply fails to lock its weak reference and returns without touching the
    // frame.
    FAlive.reset();
    // The memo still exists after this body, so its hook must be cleared or a key event could
    // reach a half-destroyed frame.
    if (FSqlMemo)
        FSqlMemo->OnKeyDownHook = nullptr;
}

void TFrameCloudQuery::ApplyStrings()
{
    FLblTitle->SetText(Tr(QStringLiteral("SQL|SQL")));
    FBtnTables->SetText(Tr(QStringLiteral("Tables|Tablolar")));
    FBtnTables->SetHint(Tr(QStringLiteral("Choose a table|Tablo seç")));
    FBtnSchema->SetText(Tr(QStringLiteral("Schema|Şema")));
    FBtnSchema->SetHint(Tr(QStringLiteral("Table schema (Alt+F1)|Tablo şeması (Alt+F1)")));
    FBtnRun->SetText(Tr(QStringLiteral("Run|Çalıştır")));
    FBtnRun->SetHint(Tr(QStringLiteral("Run query (F5)|Sorguyu çalıştır (F5)")));
    for (TKitButton* b : {FBtnTables, FBtnSchema, FBtnRun})
        b->SetShowHint(true);
    FRootWait.ApplyStrings();
    FPopupWait.ApplyStrings();
}

void TFrameCloudQuery::ApplyTheme(TIDETheme* ATheme)
{
    // Stored even when null, so that later styling steps see that there is no theme.
    FTheme = ATheme;
    if (!ATheme)
        return;
    PaintRect(ATheme, FRectBg, ATheme->Panel(), false);
    for (TKitButton* b : {FBtnTables, FBtnSchema, FBtnRun})
        KitPrepareButton(b);
    PaintButton(ATheme, FBtnTables, false);
    PaintButton(ATheme, FBtnSchema, false);
    PaintButton(ATheme, FBtnRun, true);
    ApplyMemoColors();
    StyleTableList();
    PaintLabel(ATheme, FLblEmpty, false);
}

void TFrameCloudQuery::ApplyMemoColors()
{
    // The theme is held by a plain pointer and may be gone by now, so IsAlive is asked before it
    // is read.
    if (!FSqlMemo || !FTheme || !TIDETheme::IsAlive(FTheme))
        return;
    const bool dark = FTheme->DarkMode();
    // The default palette supplies the colours not set below; the surface and text colours are
    // then replaced with those of the theme.
    TSyntaxMemoColors colors = dark ? TSyntaxMemoColors::DefaultDark() : TSyntaxMemoColors::DefaultLight();
    colors.Text = FTheme->MemoText();
    colors.Selection = dark ? 0xFF264F78 : 0xFFB8D7F4;
    colors.Background = FTheme->EditorBackground();
    colors.GutterBg = FTheme->PanelAlt();
    colors.GutterText = FTheme->TextMuted();
    colors.ExecHighlight = FTheme->Accent();
    FSqlMemo->ApplyColors(colors);
}

// The IDE's list preset, and the theme's list colours when there is a theme.
void TFrameCloudQuery::StyleTableList()
{
    if (!FList)
        return;
    KitStyleListBox(FList);
    if (FTheme && TIDETheme::IsAlive(FTheme))
        PaintKitListBox(FTheme, FList);
}

void TFrameCloudQuery::Prepare()
{
    // Texts and colours are applied again on each call, so a change of language or theme made in
    // the meantime shows up before the tables load.
    ApplyStrings();
    if (FTheme && TIDETheme::IsAlive(FTheme))
        ApplyTheme(FTheme);
    LoadTables();
}

// Both outputs are written even when the result is false. Surrounding blanks are trimmed first, so
// a GUID of spaces counts as nothing selected.
bool TFrameCloudQuery::ProjectSelected(QString& AFirm, QString& AProject) const
{
    const TAppContext& ctx = AppContext();
    AFirm = ctx.SelectedFirm().GUID.trimmed();
    AProject = ctx.SelectedProject().GUID.trimmed();
    return !AFirm.isEmpty() && !AProject.isEmpty();
}

// Takes the next ticket for a query or schema request and accepts replies again after
// InvalidateRequests. Callers copy FLoadTicket into their callbacks, because the field changes
// with the next request.
void TFrameCloudQuery::BeginRequest()
{
    NextTicket(FLoadGen, FLoadTicket);
    FAccepting = true;
}

bool TFrameCloudQuery::CanAcceptReply(int ATicket) const
{
    // OnCanAccept is an optional veto by the host: when it is not set, the other conditions decide
    // alone.
    return FAccepting && IsCurrentTicket(ATicket, FLoadGen) && !ComponentState().Contains(csDestroying) &&
           (!OnCanAccept || OnCanAccept());
}

bool TFrameCloudQuery::CanAcceptTables(int ATicket) const
{
    // Same test against the table counter, so reloading the list does not make a running query
    // stale.
    return FAccepting && IsCurrentTicket(ATicket, FTablesGen) && !ComponentState().Contains(csDestroying) &&
           (!OnCanAccept || OnCanAccept());
}

void TFrameCloudQuery::SetBusy(bool ABusy)
{
    if (ComponentState().Contains(csDestroying))
        return;
    FBusy = ABusy;
    for (TKitButton* b : {FBtnRun, FBtnTables, FBtnSchema})
        b->SetEnabled(!ABusy);
    UpdateWaits();
}

void TFrameCloudQuery::SetTablesBusy(bool ABusy)
{
    if (ComponentState().Contains(csDestroying))
        return;
    // The buttons stay enabled while the list loads, unlike in SetBusy, so a query can be started
    // meanwhile.
    FTablesBusy = ABusy;
    UpdateWaits();
}

void TFrameCloudQuery::UpdateWaits()
{
    if (ComponentState().Contains(csDestroying))
        return;
    FRootWait.Build(this, FLytRoot);
    // The root wait shows for either kind of work, the popup wait only for the table list.
    FRootWait.SetActive(FBusy || FTablesBusy);
    // The popup body is null until EnsureTablePopup has run.
    if (FPopupBody) {
        FPopupWait.Build(this, FPopupBody);
        FPopupWait.SetActive(FTablesBusy);
    }
}

void TFrameCloudQuery::DoWait(TIDECloudWaitKind AKind, bool ABusy)
{
    if (OnWait)
        OnWait(this, AKind, ABusy);
}

void TFrameCloudQuery::ShowApiError(const QString& AUserMessage)
{
    AppToastService().Error(AUserMessage);
}

void TFrameCloudQuery::EnsureTablePopup()
{
    if (FPopup)
        return;
    FPopup = new TPopup(this);
    // The popup is attached to the nearest form above the frame, or to the frame itself when no
    // parent is a form. The choice is made once, from the parents present at this first call.
    TFmxObject* host = this;
    for (TFmxObject* p = Parent(); p; p = p->Parent())
        if (dynamic_cast<TForm*>(p)) {
            host = p;
            break;
        }
    FPopup->SetParent(host);
    FPopup->SetWidth(260);
    FPopup->SetHeight(280);
    FPopup->SetPlacementTarget(FBtnTables);
    FPopupBody = new TLayout(this);
    FPopupBody->SetParent(FPopup);
    FPopupBody->SetAlign(TAlignLayout::Client);
    FPopupBody->Padding()->SetAll(6, 6, 6, 6);
    auto* bg = new TRectangle(this);
    bg->SetParent(FPopupBody);
    bg->SetAlign(TAlignLayout::Contents);
    bg->Stroke()->SetColor(0xFFD1D5DB);
    bg->Fill()->SetColor(0xFFFFFFFF);
    bg->SetXRadius(6);
    bg->SetYRadius(6);
    bg->SetHitTest(false);
    FLblEmpty = new TLabel(this);
    FLblEmpty->SetParent(FPopupBody);
    FLblEmpty->SetAlign(TAlignLayout::Top);
    FLblEmpty->SetHeight(22);
    FLblEmpty->SetVisible(false);
    FList = new TKitListBox(this);
    FList->SetParent(FPopupBody);
    FList->SetAlign(TAlignLayout::Client);
    FList->OnItemClick = TKitListItemEvent::Make(this, [](void* d, TObject*, qint32 index) {
        auto* self = static_cast<TFrameCloudQuery*>(d);
        if (index < 0 || index >= self->FList->Count())
            return;
        const TKitListBoxItem* item = self->FList->Items(index);
        // The data string holds the plain name; the text is its markup.
        QString name = item->DataString().trimmed();
        if (name.isEmpty())
            name = item->Text().trimmed();
        self->TablePicked(name);
    });
    // The list may be created long after ApplyTheme ran, so it gets its style here as well as
    // there.
    StyleTableList();
    if (FTheme && TIDETheme::IsAlive(FTheme))
        PaintLabel(FTheme, FLblEmpty, false);
}

void TFrameCloudQuery::FillTableList()
{
    EnsureTablePopup();
    // The list is rebuilt from FTables between BeginUpdate and EndUpdate, which groups the changes
    // into one update.
    FList->BeginUpdate();
    FList->Clear();
    for (const TCloudTableInfo& t : FTables) {
        // Item texts are markup: the service's name is shown as plain text.
        TKitListBoxItem* item = FList->AddItem(t.TableName.toHtmlEscaped());
        item->SetDataString(t.TableName);
    }
    FList->EndUpdate();
    FLblEmpty->SetText(FTables.isEmpty() ? Tr(QStringLiteral("No tables.|Tablo yok.")) : QString());
    FLblEmpty->SetVisible(FTables.isEmpty());
}

void TFrameCloudQuery::LoadTables()
{
    QString firm, project;
    if (!ProjectSelected(firm, project)) {
        // Without a selected project the old names are removed, so tables of an earlier project
        // are not offered.
        FTables.clear();
        FillTableList();
        return;
    }
    EnsureTablePopup();
    NextTicket(FTablesGen, FTablesTicket);
    FAccepting = true;
    const int ticket = FTablesTicket;
    SetTablesBusy(true);
    // Captured instead of the frame pointer, since the frame may be closed before the reply comes.
    std::weak_ptr<TFrameCloudQuery*> alive = FAlive;
    QuorvelApiClient().Template().ProjectTables(
        firm, project,
        [alive, ticket](TObject*, const QList<TCloudTableInfo>& tables) {
            const auto self = alive.lock();
            if (!self)
                return;
            (*self)->SetTablesBusy(false);
            // A stale reply must not replace the names in FTables.
            if (!(*self)->CanAcceptTables(ticket))
                return;
            (*self)->FTables = tables;
            (*self)->FillTableList();
        },
        [alive, ticket](TObject*, const TQuorvelApiError& apiError) {
            const QString error = apiError.UserMessage();
            const auto self = alive.lock();
            if (!self)
                return;
            (*self)->SetTablesBusy(false);
            // A failure leaves the previous table list as it was and shows a toast only if the
            // request is still current.
            if ((*self)->CanAcceptTables(ticket))
                (*self)->ShowApiError(error);
        });
}

void TFrameCloudQuery::BtnTablesClick()
{
    EnsureTablePopup();
    FPopup->SetPlacementTarget(FBtnTables);
    if (FPopup->IsOpen()) {
        FPopup->ClosePopup();
        return;
    }
    // The names already known are shown at once; LoadTables then refills the open popup when its
    // reply arrives.
    FillTableList();
    LoadTables();
    FPopup->Popup();
}

void TFrameCloudQuery::TablePicked(const QString& AName)
{
    if (FPopup)
        FPopup->ClosePopup();
    const QString name = AName.trimmed();
    if (name.isEmpty())
        return;
    // Remembered even when the query below is not sent.
    FSelectedTable = name;
    // "Orders" is put into the memo and run at once, while "Order Details" becomes "[Order
    // Details]" and waits for the user to press Run.
    if (!IsPlainSqlIdentifier(name)) {
        // Shown for the user to check, never sent as it stands.
        SetSql(BuildSelectTopQuery(BracketQuoteSqlName(name)));
        return;
    }
    SetSql(BuildSelectTopQuery(name));
    // If a request is already running this returns without sending, and the new text simply stays
    // in the memo.
    RunQuery();
}

void TFrameCloudQuery::RunQuery()
{
    // Disabled buttons are not enough here, because F5 and a picked table also lead to this
    // method.
    if (FBusy)
        return;
    const QString sql = FSqlMemo->Text();
    // Trimming serves only this test; the text is sent as typed.
    if (sql.trimmed().isEmpty()) {
        AppToastService().Warning(Tr(QStringLiteral("Enter a SQL query.|Bir SQL sorgusu yazın.")));
        return;
    }
    QString firm, project;
    if (!ProjectSelected(firm, project))
        return;
    BeginRequest();
    const int ticket = FLoadTicket;
    SetBusy(true);
    DoWait(cwQuery, true);
    std::weak_ptr<TFrameCloudQuery*> alive = FAlive;
    QuorvelApiClient().Template().ExecuteQuery(
        firm, project, sql,
        [alive, ticket](TObject*, const QList<TCloudQueryTable>& tables) {
            const auto self = alive.lock();
            if (!self)
                return;
            TFrameCloudQuery* f = *self;
            // Busy ends before OnResult is raised, so the handler finds the buttons enabled and
            // may start another request.
            f->SetBusy(false);
            // The handler gets the first table, or an empty one if the reply has none. On this
            // path the wait opened with DoWait(cwQuery, true) is not closed here, so the OnResult
            // handler has to end it; a refused reply closes it below.
            if (f->CanAcceptReply(ticket) && f->OnResult)
                f->OnResult(f, tables.isEmpty() ? TCloudQueryTable() : tables.first());
            else
                f->DoWait(cwQuery, false);
        },
        [alive, ticket](TObject*, const TQuorvelApiError& apiError) {
            const QString error = apiError.UserMessage();
            const auto self = alive.lock();
            if (!self)
                return;
            TFrameCloudQuery* f = *self;
            f->SetBusy(false);
            // The wait ends even for a stale failure; only the toast depends on the ticket.
            f->DoWait(cwQuery, false);
            if (f->CanAcceptReply(ticket))
                f->ShowApiError(error);
        });
}

void TFrameCloudQuery::RequestSchema()
{
    // Alt+F1 gets here without the button, so the busy state is tested again.
    if (FBusy)
        return;
    if (SelectedTableName().isEmpty()) {
        AppToastService().Warning(Tr(QStringLiteral("Select a table first.|Önce bir tablo seçin.")));
        return;
    }
    QString firm, project;
    if (!ProjectSelected(firm, project))
        return;
    BeginRequest();
    const int ticket = FLoadTicket;
    SetBusy(true);
    DoWait(cwSchema, true);
    std::weak_ptr<TFrameCloudQuery*> alive = FAlive;
    QuorvelApiClient().Template().TableSchema(
        firm, project, SelectedTableName(),
        [alive, ticket](TObject*, const TCloudQueryTable& table) {
            const auto self = alive.lock();
            if (!self)
                return;
            TFrameCloudQuery* f = *self;
            f->SetBusy(false);
            // As in RunQuery, an accepted reply leaves ending the wait to the OnSchemaReady
            // handler.
            if (f->CanAcceptReply(ticket) && f->OnSchemaReady)
                f->OnSchemaReady(f, table);
            else
                f->DoWait(cwSchema, false);
        },
        [alive, ticket](TObject*, const TQuorvelApiError& apiError) {
            const QString error = apiError.UserMessage();
            const auto self = alive.lock();
            if (!self)
                return;
            TFrameCloudQuery* f = *self;
            f->SetBusy(false);
            f->DoWait(cwSchema, false);
            if (f->CanAcceptReply(ticket))
                f->ShowApiError(error);
        });
}

void TFrameCloudQuery::SetSql(const QString& ASql)
{
    FSqlMemo->SetText(ASql);
    // Moves to the end of the new text: with three lines, GoToLine receives 2.
    const int lines = FSqlMemo->Lines().Count();
    if (lines > 0)
        FSqlMemo->GoToLine(lines - 1);
}

bool TFrameCloudQuery::SqlMemoFocused() const
{
    return FSqlMemo && FSqlMemo->IsFocused();
}

void TFrameCloudQuery::SqlMemoKeyDown(quint16& AKey, QChar& AKeyChar, TShiftState AShift)
{
    const bool alt = AShift.Contains(ssAlt), ctrl = AShift.Contains(ssCtrl), shift = AShift.Contains(ssShift);
    // vkF1 + 4 is F5, and it counts only without modifiers. Key and character are cleared before
    // the request starts, so the memo does not handle the stroke as well.
    if (AKey == quint16(VirtualKeys::vkF1 + 4) && !alt && !ctrl && !shift && !AShift.Contains(ssCommand)) {
        AKey = 0;
        AKeyChar = QChar();
        RunQuery();
    } else if (AKey == VirtualKeys::vkF1 && alt && !ctrl && !shift) {
        AKey = 0;
        AKeyChar = QChar();
        RequestSchema();
    }
}

// Gives up on everything in flight, for example when the host moves on to something else. The
// requests are not cancelled: raising both counters makes their replies fail the ticket test, and
// FAccepting stays false until a new request starts.
void TFrameCloudQuery::InvalidateRequests()
{
    FAccepting = false;
    ++FLoadGen;
    ++FTablesGen;
    if (FPopup && FPopup->IsOpen())
        FPopup->ClosePopup();
    // Set directly, because SetBusy below refreshes both waits from the two flags anyway.
    FTablesBusy = false;
    SetBusy(false); // also ends both waits
    // Both kinds are ended without checking which was running, so an OnWait handler must cope with
    // an end that had no start.
    DoWait(cwQuery, false);
    DoWait(cwSchema, false);
}
