/*
 * Declares the script engine's entry points for the Pro controls as static functions of one shape,
 * so each can be registered as an ordinary function pointer. Arguments, the current object and the
 * result all travel through the machine passed in; the class itself keeps nothing between calls.
 */
#pragma once
// TQvProFactory: the procs behind the script form's creation methods of the Pro controls (and
// of the vertical scroll box), its two parameterless constructors, and the member procs of the
// Pro list view, radio group, combo box, web browser, edit and grid. Every creation goes
// through TQvCreation (creation_protocol.h); member procs do nothing on an object of another
// class (a getter then returns an empty value).

class TwsVirtualMachine;

class TQvProFactory {
public:
  // The class is a named group of functions and cannot be constructed.
  TQvProFactory() = delete;

  // ---- creation methods ----
  static void AddNewProPanelProc(TwsVirtualMachine* m);
  static void AddNewProLabelProc(TwsVirtualMachine* m);
  // Starts with the current app's files path as picture source.
  static void AddNewProButtonProc(TwsVirtualMachine* m);
  static void AddNewProEditProc(TwsVirtualMachine* m);
  static void AddNewProSearchEditProc(TwsVirtualMachine* m);
  // Uses no prompt from the script: the prompt is a fixed default.
  static void AddNewProDateEditProc(TwsVirtualMachine* m);
  static void AddNewProRadioGroupProc(TwsVirtualMachine* m);
  static void AddNewProSwitchProc(TwsVirtualMachine* m);
  static void AddNewProMemoProc(TwsVirtualMachine* m);
  static void AddNewProWebBrowserProc(TwsVirtualMachine* m);
  static void AddNewProListViewDesignerPanelProc(TwsVirtualMachine* m);
  static void AddNewProListViewProc(TwsVirtualMachine* m);
  // Resets the image's size tracking, so the default height does not count as set by the script.
  static void AddNewProImageProc(TwsVirtualMachine* m);
  // Argument 3 is the status; 'ok', 'warn' and 'bad' in any case choose the colours, other text
  // gives grey.
  static void AddNewProStatusBadgeProc(TwsVirtualMachine* m);
  static void AddNewProSecondaryButtonProc(TwsVirtualMachine* m);
  static void AddNewVertScrollBoxProc(TwsVirtualMachine* m);
  static void AddNewProComboBoxProc(TwsVirtualMachine* m);
  static void AddNewProGridProc(TwsVirtualMachine* m);
  // The result has no owner, so the form does not free it.
  static void CreateProSettingsProc(TwsVirtualMachine* m);
  // The result belongs to the form but gets no name.
  static void NewProItemsProc(TwsVirtualMachine* m);

  // ---- members ----
  static void ProListViewAddItemProc(TwsVirtualMachine* m);
  static void ProListViewClearProc(TwsVirtualMachine* m);
  static void ProRadioGroupAddItemProc(TwsVirtualMachine* m);
  // Arguments 0 and 1 are both read as strings.
  static void ProComboBoxAddItemProc(TwsVirtualMachine* m);
  // The index is argument 0, or the property index when there are no arguments; -1 if neither is
  // given.
  static void ProComboBoxGetValueIndexProc(TwsVirtualMachine* m);
  static void ProComboBoxGetItemIndexProc(TwsVirtualMachine* m);
  static void ProComboBoxItemsGetProc(TwsVirtualMachine* m);
  // A target that is nil or not a control is ignored; the same holds for the edit below.
  static void ProComboBoxSetNextFocusProc(TwsVirtualMachine* m);
  static void ProEditSetNextFocusProc(TwsVirtualMachine* m);

  // Argument 0 is passed on as text, as for Navigate, LoadFile and LoadHTML; the other browser
  // calls pass no arguments.
  static void ProWebBrowserEvaluateJavaScriptProc(TwsVirtualMachine* m);
  static void ProWebBrowserNavigateProc(TwsVirtualMachine* m);
  static void ProWebBrowserGoBackProc(TwsVirtualMachine* m);
  static void ProWebBrowserGoForwardProc(TwsVirtualMachine* m);
  static void ProWebBrowserReloadProc(TwsVirtualMachine* m);
  static void ProWebBrowserLoadFileProc(TwsVirtualMachine* m);
  static void ProWebBrowserClearCacheProc(TwsVirtualMachine* m);
  static void ProWebBrowserLoadHTMLProc(TwsVirtualMachine* m);

  // Ignores an argument that is not a dataset, nil included.
  static void ProGridConnectDataSetProc(TwsVirtualMachine* m);
  static void ProGridBeginUpdateProc(TwsVirtualMachine* m);
  static void ProGridEndUpdateProc(TwsVirtualMachine* m);
  static void ProGridClearSelectionProc(TwsVirtualMachine* m);
  // Omitted arguments become true and 5.
  static void ProGridAutoSizeColumnsProc(TwsVirtualMachine* m);
  // Cell properties take two indexes; column widths and row heights take one.
  static void ProGridCellsGetProc(TwsVirtualMachine* m);
  static void ProGridCellsSetProc(TwsVirtualMachine* m);
  static void ProGridColumnWidthsGetProc(TwsVirtualMachine* m);
  static void ProGridColumnWidthsSetProc(TwsVirtualMachine* m);
  static void ProGridRowHeightsGetProc(TwsVirtualMachine* m);
  static void ProGridRowHeightsSetProc(TwsVirtualMachine* m);
  static void ProGridHorzAlignmentsGetProc(TwsVirtualMachine* m);
  static void ProGridHorzAlignmentsSetProc(TwsVirtualMachine* m);
  static void ProGridVertAlignmentsGetProc(TwsVirtualMachine* m);
  static void ProGridVertAlignmentsSetProc(TwsVirtualMachine* m);
  static void ProGridFontSizesGetProc(TwsVirtualMachine* m);
  static void ProGridFontSizesSetProc(TwsVirtualMachine* m);
  // Returns the styles as an integer mask.
  static void ProGridFontStylesGetProc(TwsVirtualMachine* m);
  static void ProGridFontStylesSetProc(TwsVirtualMachine* m);
  static void ProGridFontNamesGetProc(TwsVirtualMachine* m);
  static void ProGridFontNamesSetProc(TwsVirtualMachine* m);
  // Returns a signed 32-bit number; the setter accepts it back without changing the colour.
  static void ProGridColorsGetProc(TwsVirtualMachine* m);
  static void ProGridColorsSetProc(TwsVirtualMachine* m);
  static void ProGridFontColorsGetProc(TwsVirtualMachine* m);
  static void ProGridFontColorsSetProc(TwsVirtualMachine* m);
  // Returns 0 when the current object is not a grid; the column count does the same.
  static void ProGridRowCountGetProc(TwsVirtualMachine* m);
  static void ProGridRowCountSetProc(TwsVirtualMachine* m);
  static void ProGridColumnCountGetProc(TwsVirtualMachine* m);
  static void ProGridColumnCountSetProc(TwsVirtualMachine* m);
};
