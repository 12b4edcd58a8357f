#pragma once
// The alert overlay (a title, a plain message, OK) and the snippet overlay (a title, a
// read-only code text, Copy and Close). Long texts wrap and are clipped by the card.

#include "ide/workbench/kit/modaloverlay.h"

class TMemo;

class TFrameAlertModal : public TIDEModalOverlay {
public:
  explicit TFrameAlertModal(TComponent* AOwner);
  TLabel* LblMessage = nullptr;
  TKitButton* BtnOk = nullptr;
  void ShowOk(const QString& ATitle, const QString& AMessage);
  // Enter acts as OK on a visible alert.
  bool HandleEnter() override;
  void ApplyStrings();
};

class TFrameSnippetModal : public TIDEModalOverlay {
public:
  explicit TFrameSnippetModal(TComponent* AOwner);
  TMemo* MemoSnippet = nullptr;
  TKitButton* BtnCopy = nullptr;
  TKitButton* BtnClose = nullptr;
  void ShowSnippet(const QString& ATitle, const QString& AText);
  void ApplyStrings();
  // Puts the whole text on the clipboard; "Copied." until the next showing.
  void BtnCopyClick();
};
