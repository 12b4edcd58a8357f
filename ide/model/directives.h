#pragma once
// The directive line that heads the stored code of form units («//{$FORM TForm1, Form1.dfm}»)
// and class units («//{$CLASS TShape}»), the editor text without it, and the conversion of line
// numbers between the editor's text and the stored text the runtime works on.

#include "ide/model/document.h"

// The trimmed unit name when it has two characters or more, starts with "T"/"t" and an ASCII
// letter follows; else "T" + the trimmed name.
QString FormClassName(const QString& AUnitName);

bool ParseFormDirective(const QString& ALine, QString& AClassName, QString& ADfmName);
bool ParseClassDirective(const QString& ALine, QString& AClassName);
bool IsDirectiveLine(const QString& ALine);
bool IsCommentedDirective(const QString& ALine);
QString FormDirectiveLine(const QString& AUnitName);
QString ClassDirectiveLine(const QString& AUnitName);

// Removes every directive line and one blank line directly after each.
void StripDirectives(TStringList& ALines);
// StripDirectives for form and class documents; other kinds untouched.
void StripUnitDirectives(const TIDEDocument* ADocument, TStringList& ALines);
// The stored code of a form or class unit as the editor shows it: a directive on the first
// line goes alone (the line after it is the editor's first line), later ones as StripDirectives
// removes them. Saving the result gives the stored text back.
void StripStoredDirectives(const TIDEDocument* ADocument, TStringList& ALines);
// Every directive line that is not commented becomes "//" + its trimmed text.
void CommentOutDirectives(TStringList& ALines);

QString EditorCodeText(const TIDEDocument* ADocument);
void SetEditorCodeText(TIDEDocument* ADocument, const QString& AText);
// The stored text: the directive line then the editor text (form and class units), or the
// code with directives commented (code units).
QString CodeForUpload(const TIDEDocument* ADocument);

// Form and class units: editor line L >= 1 is stored line L + 1, stored line L >= 2 is editor
// line L - 1. Every other case keeps the number.
int EditorLineToStoredLine(const TIDEDocument* ADocument, int ALine);
int StoredLineToEditorLine(const TIDEDocument* ADocument, int ALine);
