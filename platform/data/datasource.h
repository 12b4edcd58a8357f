// TDataSource: connects data-aware controls (and scripts' change handlers) to a dataset.
//
// OnDataChange hears record moves, field changes and whole-dataset changes, OnStateChange
// state changes, unless the source is disabled or the dataset's controls are. Controls in C++
// attach a TDataLink and get the same news through its virtual methods. The DataSet
// reference is cleared when the dataset is freed.
#pragma once

#include "platform/data/dataset.h"

class TDataSource;

// procedure(Sender: TObject; Field: TField)
struct TDataChangeEvent : TEventOf<TObject*, TField*> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TDataChangeEvent")); }
};

class TDataLink {
public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  bool Active() const;

protected:
  friend class TDataSource;
  // The dataset was opened, closed or replaced (its fields may be new objects).
  virtual void ActiveChanged() {}
  // The records changed as a whole (open, refresh, post, delete, enable controls).
  virtual void DataSetChanged() {}
  // The cursor moved.
  virtual void DataSetScrolled() {}
  // The current record changed; `field` is the one field that changed, or null.
  virtual void RecordChanged(TField* field) { (void)field; }
  virtual void StateChanged() {}

private:
  TDataSource* FDataSource = nullptr;
};

class TDataSource : public TComponent {
  QV_OBJECT(TDataSource)
  explicit TDataSource(TComponent* AOwner = nullptr);
  ~TDataSource() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  // dsInactive without an active dataset or while disabled.
  TDataSetState State() const;

  TDataChangeEvent OnDataChange;
  TNotifyEvent OnStateChange;

  // Called by the dataset.
  void DataEvent(TDataEvent event, TField* field);

protected:
  void Notification(TComponent* AComponent, TOperation operation) override;

private:
  friend class TDataLink;
  void NotifyLinks(TDataEvent event, TField* field);
  TDataSet* FDataSet = nullptr;
  bool FEnabled = true;
  bool FLinksSawActive = false;
  QList<TDataLink*> FLinks;
};
