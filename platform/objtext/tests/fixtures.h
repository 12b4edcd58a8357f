// Small components for the form-text tests: a form, and a button with published properties of
// each kind, an event, a collection, a nested persistent object and a component reference.
#pragma once

#include "platform/objtext/objcollection.h"

enum TTestAlign { alNone, alTop, alClient };
QV_ENUM(TTestAlign, "alNone", "alTop", "alClient")
enum TTestAnchorKind { akLeft, akTop, akRight, akBottom };
QV_ENUM(TTestAnchorKind, "akLeft", "akTop", "akRight", "akBottom")
using TTestAnchors = TSet<TTestAnchorKind>;
QV_SET(TTestAnchors, TTestAnchorKind)

class TTestFont : public TPersistent {
  QV_OBJECT(TTestFont)
  double FSize = 9;
  QString FFamily;
};

class TTestItem : public TObjCollectionItem {
  QV_OBJECT(TTestItem)
  using TObjCollectionItem::TObjCollectionItem;
  QString FCaption;
  int FWidth = 50;
};

class TTestForm : public TComponent {
  QV_OBJECT(TTestForm)
  using TComponent::TComponent;
  QString FCaption;
  // Registered without a default, so even a fresh form writes ClientWidth = 0.
  int FClientWidth = 0;
  int LoadedCalls = 0;
  void Loaded() override {
    ++LoadedCalls;
    TComponent::Loaded();
  }
};

class TTestButton : public TComponent {
  QV_OBJECT(TTestButton)
  explicit TTestButton(TComponent* owner = nullptr);
  ~TTestButton() override;
  QString FText;
  qint64 FBig = 0;
  int FLeft = 0;
  double FX = 0;
  // Single precision on purpose: 10.1 has to come back as 10.1, not with the extra digits of the
  // widened double.
  float FY = 0;
  bool FEnabled = true;
  TTestAlign FAlign = alNone;
  // Bits 0 and 1 are set, 1 + 2 = 3, which is the registered default; a fresh button therefore
  // writes no Anchors line.
  TTestAnchors FAnchors{akLeft, akTop};
  Variant FValue;
  TTestFont* FFont;
  TObjCollection* FItems;
  TComponent* FBuddy = nullptr;
  TNotifyEvent FOnClick;
  // Filled by a test's OnSetParent hook, not by this class.
  TComponent* ParentSeen = nullptr;
  bool WasLoading = false;
  void Loaded() override {
    // Taken before the inherited call, so it shows the state in which the reader called Loaded.
    WasLoading = IsLoading();
    TComponent::Loaded();
  }
};
