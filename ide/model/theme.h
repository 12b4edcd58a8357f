#pragma once
// The workbench's one theme object: light or dark, the editor's tab size and font size, and
// the colour roles every panel, dialog and bar paints with. The theme neither loads nor stores
// its values; the settings file does. Colours are 32-bit ARGB ($AARRGGBB).

#include <QtGlobal>

enum TIDEThemeKind { tkLight, tkDark };

class TIDETheme {
public:
  static constexpr int kMinTabSize = 1;
  static constexpr int kMaxTabSize = 8;
  static constexpr int kMinEditorFontSize = 9;
  static constexpr int kMaxEditorFontSize = 24;

  // Fixed colours of the painting operations.
  static constexpr quint32 kPressedAccent = 0xFF194376;    // primary pressed, dark neutral pressed, tabs
  static constexpr quint32 kPressedLight = 0xFFB8D7F4;     // neutral button and tab pressed, light
  static constexpr quint32 kHoverDark = 0xFF193A62;        // neutral button and tab hover, dark
  static constexpr quint32 kHoverLight = 0xFFEFF6FC;       // neutral button and tab hover, light
  static constexpr quint32 kMemoTextDark = 0xFFC8D0DB;
  static constexpr quint32 kMemoTextLight = 0xFF383A42;
  static constexpr quint32 kWhite = 0xFFFFFFFF;

  TIDETheme();
  TIDETheme(const TIDETheme& AOther);
  TIDETheme& operator=(const TIDETheme& AOther) = default;
  ~TIDETheme();
  // True while a theme object lives at that address (UI thread). Handlers that controls keep
  // after painting check it, so a control that outlives its theme changes no more colours.
  static bool IsAlive(const TIDETheme* ATheme);

  TIDEThemeKind Kind() const { return FKind; }
  void SetKind(TIDEThemeKind AKind) { FKind = AKind; }
  bool DarkMode() const { return FKind == tkDark; }
  void SetDarkMode(bool AValue) { FKind = AValue ? tkDark : tkLight; }
  int TabSize() const { return FTabSize; }
  // Clamped to 1..8.
  void SetTabSize(int AValue);
  int EditorFontSize() const { return FEditorFontSize; }
  // Clamped to 9..24.
  void SetEditorFontSize(int AValue);

  quint32 Background() const { return Pick(0xFF0A0E14, 0xFFF4F6F8); }
  quint32 Panel() const { return Pick(0xFF141A24, 0xFFFFFFFF); }
  quint32 PanelAlt() const { return Pick(0xFF242D3A, 0xFFE9EDF2); }
  quint32 Accent() const { return Pick(0xFF2F7ACC, 0xFF1F61B0); }
  quint32 AccentHover() const { return Pick(0xFF5496DC, 0xFF1A4E8F); }
  quint32 Text() const { return Pick(0xFFF4F6F8, 0xFF141A24); }
  quint32 TextMuted() const { return Pick(0xFF8493A6, 0xFF64748B); }
  quint32 Border() const { return Pick(0xFF242D3A, 0xFFD4DBE4); }
  quint32 EditorBackground() const { return Pick(0xFF0F141C, 0xFFFAFBFC); }
  quint32 Danger() const { return 0xFFC74D4D; }
  quint32 Success() const { return 0xFF2E9F6A; }
  quint32 Warning() const { return 0xFFC4892C; }

  // The state colours the painters use beside the roles.
  quint32 HoverFill() const { return Pick(kHoverDark, kHoverLight); }
  quint32 NeutralPressedFill() const { return Pick(kPressedAccent, kPressedLight); }
  quint32 MemoText() const { return Pick(kMemoTextDark, kMemoTextLight); }

private:
  quint32 Pick(quint32 ADark, quint32 ALight) const { return FKind == tkDark ? ADark : ALight; }
  TIDEThemeKind FKind = tkLight;
  int FTabSize = 2;
  int FEditorFontSize = 13;
};
