// The main window: the search inputs, Search and Stop, the status line, the Result list with
// Export List and Clear List, Exit, the main menu and the Result list's context menu.
//
// A run goes on while this window keeps handling its events: the worker leaves its status
// and matches in the run's own sink, and a frame-rate timer takes them from there while the
// run lasts. The window never spins and never waits for the worker.
//
// Every widget carries a stable objectName (the layout's identifiers: "btnSearch", "edPath",
// "Lv", ...), by which tests, screenshots and accessibility tools find it.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "platform/named_signal.h"
#include "scan/scan_run.h"
#include "ui/entry_actions.h"
#include "ui/result_list_model.h"
#include "ui/scan_sink.h"
#include "ui/seam_forwarding.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tessaly::ui {

class AboutDialog;
class FiltersDialog;
class ResultListView;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `filters` is the filters dialog whose settings each search takes, `about` the about
  // dialog; both outlive the window.
  MainWindow(FiltersDialog* filters, AboutDialog* about, QWidget* parent = nullptr);
  ~MainWindow() override;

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

 signals:
  // A run has ended and the controls are restored (tests and benchmarks wait for it).
  void runEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildLayout(QWidget* client);
  void buildMenus();
  void applyTabOrder();
  void setRunningControls();
  void setEndedControls();
  void startRun(const ScanRequest& request, const ScanFilters& filters);
  void takeReports();
  void finishRun();
  void setStatus(const QString& text);

  void onSearchClicked();
  void onStopClicked();
  void onExitClicked();
  void onBrowseClicked();
  void onFiltersClicked();
  void onExportClicked();
  void onClearListClicked();
  void openChangelog();
  void openLicence();
  void showAbout();
  void openHomepage();
  void openFacebookPage();
  void openTwitterPage();

  // The controls that the window changes after it is built.
  QLineEdit* fileMaskEdit_ = nullptr;
  QComboBox* searchTypeCombo_ = nullptr;
  QLineEdit* searchStringEdit_ = nullptr;
  QPushButton* filtersButton_ = nullptr;
  QLineEdit* folderEdit_ = nullptr;
  QPushButton* browseButton_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* clearListButton_ = nullptr;
  QPushButton* exitButton_ = nullptr;
  QLineEdit* statusLine_ = nullptr;
  ResultListView* resultList_ = nullptr;
  QMenu* entryMenu_ = nullptr;

  FiltersDialog* filters_;
  AboutDialog* about_;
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
