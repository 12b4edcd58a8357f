#pragma once
// Stand-in for the shell's toast service until the shell pages land: it records every toast
// (kind and text, resolved by Tr) and shows the latest as a label on the host form when one is
// set. Blank texts show nothing; at most kMaxVisibleToasts are kept visible, the oldest first out.

#include "platform/component/weakref.h"

#include <QList>
#include <QString>

class TControl;
class TLabel;

enum class TAppToastKind { Info, Success, Warning, Error };

class TAppToastService {
public:
    static constexpr int kDefaultDurationMs = 3200;
    static constexpr int kMaxVisibleToasts = 4;

    struct Toast {
        TAppToastKind Kind;
        QString Text;
    };

    void Info(const QString& AText, int ADuration = -1) { Show(TAppToastKind::Info, AText, ADuration); }
    void Success(const QString& AText, int ADuration = -1) { Show(TAppToastKind::Success, AText, ADuration); }
    void Warning(const QString& AText, int ADuration = -1) { Show(TAppToastKind::Warning, AText, ADuration); }
    void Error(const QString& AText, int ADuration = -1) { Show(TAppToastKind::Error, AText, ADuration); }

    // Where toasts are shown (not owned); null shows none but still records them.
    void SetHost(TControl* AHost);
    const QList<Toast>& History() const { return FHistory; }
    const QList<Toast>& Visible() const { return FVisible; }
    void ClearHistory();

private:
    void Show(TAppToastKind AKind, const QString& AText, int ADuration);
    QList<Toast> FHistory;
    QList<Toast> FVisible;
    TWeakRef<TControl> FHost;
    TWeakRef<TLabel> FLabel; // owned by the host
};

TAppToastService& AppToastService();
