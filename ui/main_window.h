// The main window: the search inputs, Search and Stop, the status line, the Result list with
// Export List and Clear List, Exit, the main menu and the Result list's context menu.
//
// A run goes on while this window keeps handling its events: its RunController takes the
// worker's reports at frame rate, and the window shows them and sets its controls when the
// run ends. The window never spins and never waits for the worker.
//
// Every widget carries a stable objectName (the layout's identifiers: "btnSearch", "edPath",
// "Lv", ...), by which tests, screenshots and accessibility tools find it.
#pragma once

#include <QMainWindow>
#include <optional>
#include <string>
#include <vector>

#include "scan/file_info_port.h"
#include "ui/entry_actions.h"
#include "ui/result_list_model.h"
#include "ui/run_controller.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tessaly::ui {

class AboutDialog;
class DesktopShell;
class FiltersDialog;
class MessageBoxes;
class ResultListView;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `filters` is the filters dialog whose settings each search takes, `about` the about
  // dialog; the message boxes and the desktop shell are the window's (and its entry
  // actions') only way to ask the user and to reach the desktop. All of them outlive the
  // window. Each search reads files through `fileInfo`.
  MainWindow(FiltersDialog* filters, AboutDialog* about, MessageBoxes& messages,
             DesktopShell& shell, FileInfoOperations fileInfo, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The client area at 96 dpi, and how far down it holds controls the user must reach (the
  // bottom of Export List, Clear List and Exit).
  static constexpr int kClientWidth = 785;
  static constexpr int kClientHeight = 571;
  static constexpr int kReachableHeight = 555;
  // One pixel of the 96-dpi layout in this window's pixels: the screen's dpi over 96, less
  // where the window would not fit its screen at that size.
  double LayoutScaleOfWindow() const { return layoutScale_; }
  bool IsRunning() const { return runs_.IsRunning(); }

  // The Result list and its entry actions' hooks: the entry the actions act on (its row and
  // its path as the file system gave it: the current row where it is selected, the entry
  // under the mouse when the context menu opened), and removal of one entry.
  ResultListModel& ResultList() { return model_; }
  std::optional<int> SelectedRow() const;
  std::optional<std::string> SelectedEntry() const;
  void RemoveEntry(int row);
  // The paths of every selected entry, in the order shown, to the clipboard, one a line
  // (Ctrl+C in the list).
  void CopySelectedPaths();
  // What the last run could not read, as the status line's click shows it; the window, or
  // null when every folder and file could be read.
  QWidget* ShowUnreadable();

 signals:
  // A run has ended and the controls are restored (tests and benchmarks wait for it).
  void runEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void centreOnDesktop();
  double ScaleToFitScreen();
  int Px(int pixelsAt96Dpi) const;
  void openBesideProgram(const char* action, const char* fileName);
  void openMakerPage(const char* action, const char* address);
  void buildLayout(QWidget* client);
  void followClientSize();
  void onSearchTypeChanged();
  void onBrowseDigestListClicked();
  void buildMenus();
  void applyTabOrder();
  void setRunningControls();
  void setEndedControls();
  void onRunEnded(const QString& workerError);
  void setStatus(const QString& text);

  void onSearchClicked();
  void onStopClicked();
  void onExitClicked();
  void onBrowseClicked();
  void onFiltersClicked();
  void onExportClicked();
  void onClearListClicked();
  void showAbout();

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
  QPushButton* digestListButton_ = nullptr;
  QLineEdit* statusLine_ = nullptr;
  QLabel* runSummary_ = nullptr;
  ResultListView* resultList_ = nullptr;
  QMenu* entryMenu_ = nullptr;

  FiltersDialog* filters_;
  AboutDialog* about_;
  MessageBoxes& messages_;
  DesktopShell& shell_;
  EntryActions* entryActions_ = nullptr;
  ResultListModel model_;
  RunController runs_{model_};
  const FileInfoOperations fileInfo_;
  double layoutScale_ = 1.0;
  // The client area's widgets that follow its size: each one's place at the layout's size,
  // and which of its edges keep their distance to the client's right and bottom edges.
  struct Anchored {
    QWidget* widget;
    QRect atLayoutSize;
    bool right;   // its right edge follows (its left too unless `left`)
    bool bottom;  // its bottom edge follows (its top too unless `top`)
    bool left;
    bool top;
  };
  std::vector<Anchored> anchored_;
  QWidget* client_ = nullptr;
  bool exitRequested_ = false;
  bool framePlaced_ = false;
};

}  // namespace tessaly::ui
