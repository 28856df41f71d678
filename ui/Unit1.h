// The main window: the search inputs, Search and Stop, the status line, the Result list with
// Export List and Clear List, Exit, the main menu and the Result list's context menu.
//
// A run goes on while this window keeps handling its events: the worker leaves its status
// and matches in the run's own sink, and a frame-rate timer takes them from there while the
// run lasts. The window never spins and never waits for the worker.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "platform/named_signal.h"
#include "scan/scan_run.h"
#include "ui/clickable_image.h"
#include "ui/entry_actions.h"
#include "ui/result_list_model.h"
#include "ui/result_list_view.h"
#include "ui/scan_sink.h"
#include "ui/seam_forwarding.h"

namespace tessaly::ui {

class TFrmAbout;
class TFrmFilters;

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // `filters` is the filters dialog whose settings each search takes, `about` the about
  // dialog; both outlive the window.
  TForm1(TFrmFilters* filters, TFrmAbout* about, QWidget* parent = nullptr);
  ~TForm1() override;

  // The client area at 96 dpi.
  static constexpr int kClientWidth = 785;
  static constexpr int kClientHeight = 571;
  // How often the window takes a running worker's reports: once a frame.
  static constexpr int kFrameIntervalMs = 16;

  bool IsRunning() const { return run_ != nullptr; }

  // The Result list and its entry actions' hooks: the selected entry (its row and its path
  // as the file system gave it), and removal of one entry.
  ResultListModel& ResultList() { return model_; }
  std::optional<int> SelectedRow() const;
  std::optional<std::string> SelectedEntry() const;
  void RemoveEntry(int row);

  // Handlers, named as the controls they serve.
  void FormCreate();
  void btnSearchClick();
  void btnStopClick();
  void btnExitClick();
  void btnBrowseClick();
  void btnFiltersClick();
  void btnExportClick();
  void btnClearListClick();
  void OpenChangelog1Click();
  void OpenEULA1Click();
  void Exit1Click();
  void About1Click();
  void Homepage1Click();
  void imgFacebookLikeClick();
  void imgTweetClick();

  // Header band.
  QFrame* Panel3;
  QLabel* Image1;
  QLabel* Label19;
  QLabel* Label18;
  QFrame* Panel5;
  ClickableImage* imgFacebookLike;
  ClickableImage* imgTweet;
  // Search parameters.
  QFrame* Panel7;
  QLabel* Label3;
  QLineEdit* edFileMask;
  QLabel* Label2;
  QComboBox* cb;
  QLabel* Label1;
  QLineEdit* edSearchString;
  QPushButton* btnFilters;
  QLabel* Label4;
  QLineEdit* edPath;
  QPushButton* btnBrowse;
  QPushButton* btnSearch;
  QPushButton* btnStop;
  // Bottom strip and margins.
  QFrame* Panel4;
  QPushButton* btnExport;
  QPushButton* btnClearList;
  QPushButton* btnExit;
  QFrame* Panel1;
  QFrame* Panel2;
  QFrame* Panel6;
  QLineEdit* StatusEdit;
  QFrame* Panel8;
  ResultListView* Lv;

  // Main menu.
  QMenu* File1;
  QAction* OpenChangelog1;
  QAction* OpenEULA1;
  QAction* N8;
  QAction* Exit1;
  QMenu* Help1;
  QAction* Homepage1;
  QAction* About1;

  // The Result list's context menu; its opening handler and commands are the entry actions'.
  QMenu* PopupMenu1;
  QAction* Showfileproperties1;
  QAction* OpenContainingFolder1;
  QAction* DeleteFile1;
  QAction* SearchonGoogle1;
  QAction* LookuponVirusTotal1;
  QAction* CopytoClipboard1;
  QAction* CopyFileto1;
  QAction* DeleteEntry1;

 signals:
  // A run has ended and the controls are restored (tests and benchmarks wait for it).
  void runEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildLayout(QWidget* client);
  void BuildMenus();
  void SetTabOrder();
  void SetRunningControls();
  void SetEndedControls();
  void RunScanThread(const ScanRequest& request, const ScanFilters& filters);
  void TakeReports();
  void FinishRun();
  void SetStatus(const QString& text);

  TFrmFilters* filters_;
  TFrmAbout* about_;
  // The entry actions reach the seams in force at the moment of each call, so a test that
  // swaps them after the window is made still answers their questions.
  MessagesInForce messagesInForce_;
  ShellInForce shellInForce_;
  EntryActions* entryActions_ = nullptr;
  ResultListModel model_;
  QTimer frameTimer_;
  std::shared_ptr<ScanSink> sink_;
  std::unique_ptr<ScanRun> run_;
  std::unique_ptr<platform::NamedSignalHandle> stopMutexHandle_;
  std::unique_ptr<platform::NamedSignalHandle> closeMutexHandle_;
  bool exitRequested_ = false;
};

}  // namespace tessaly::ui
