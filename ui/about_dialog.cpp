/*
 * Lays out the About dialog at fixed pixel positions and opens its links. The two text links and
 * the two picture links all go through open(), which passes the target to the desktop shell
 * together with a handler for a target that did not open. ShowModalOver places the dialog over the
 * main window and blocks until it is closed, after which the same object can be shown again. The
 * shell and the message boxes are held by reference and must outlive the dialog.
 */
#include "ui/about_dialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QUrl>

#include "results/web_settings.h"
#include "tessaly_version.h"
#include "ui/click_label.h"
#include "ui/desktop_shell.h"
#include "ui/message_boxes.h"
#include "ui/svg_picture.h"
#include "ui/window_placement.h"

namespace tessaly::ui {
namespace {

const QColor kNavy(0, 0, 128);

// Sized in pixels and not in points, so the text keeps its proportion to the fixed pixel positions
// whatever the screen's dpi.
QFont TahomaBold(int pixelHeight, bool underline = false) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(pixelHeight);
  font.setBold(true);
  font.setUnderline(underline);
  return font;
}

// Serves plain labels and clickable ones alike. Font and text are set before adjustSize, which
// measures with both; a label sized earlier could cut its text off.
template <typename Label>
Label* PlacedLabel(QWidget* parent, const char* name, int left, int top, const QString& text,
                   const QFont& font) {
  auto* label = new Label(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(font);
  label->setText(text);
  label->setFocusPolicy(Qt::NoFocus);
  label->move(left, top);
  label->adjustSize();
  return label;
}

ClickLabel* PictureLink(QWidget* parent, const char* name, int left, const QString& resource,
                        qreal ratio) {
  auto* picture = new ClickLabel(parent);
  picture->setObjectName(QString::fromLatin1(name));
  picture->setGeometry(left, 231, 36, 33);
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture->setPixmap(SvgPicture(resource, QSize(32, 32), ratio));
  return picture;
}

}  // namespace

QString MakerNotice() { return QStringLiteral("Copyright \u00A9 2016 Quillmoor Workshop"); }

// Shows the home page as host and path only, without scheme or query. A path of "/tools/" appears
// as "/tools", and a lone "/" leaves just the host. If neither part can be read, the address is
// shown as it is written in the settings.
QString MakerWebAddressText() {
  const QUrl home(QString::fromLatin1(settings::MakerHomePage));
  QString text = home.host() + home.path();
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  return text.isEmpty() ? QString::fromLatin1(settings::MakerHomePage) : text;
}

// An empty programFolder stands for the folder of the running program; the licence link looks for
// its file there.
AboutDialog::AboutDialog(DesktopShell& shell, MessageBoxes& messages, QWidget* parent,
                         const QString& programFolder)
    : CloseBoxDialog(parent),
      shell_(shell),
      messages_(messages),
      programFolder_(programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                             : programFolder) {
  setObjectName(QStringLiteral("FrmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(509, 301);
  setFocusPolicy(Qt::NoFocus);
  // The application's ratio is the highest among the screens, so the pictures are drawn with
  // enough pixels for whichever screen the dialog opens on.
  const qreal ratio = qApp->devicePixelRatio();

  auto* headerBand = new QWidget(this);
  headerBand->setObjectName(QStringLiteral("Panel1"));
  headerBand->setGeometry(0, 0, 509, 53);
  headerBand->setAutoFillBackground(true);
  QPalette white = headerBand->palette();
  white.setColor(QPalette::Window, Qt::white);
  headerBand->setPalette(white);

  // The word mark is wider than the box the layout gives it; the box is widened to the
  // mark's 280 pixels so that the maker's name is not cut off.
  auto* wordMark = new QLabel(headerBand);
  wordMark->setObjectName(QStringLiteral("Image1"));
  wordMark->setGeometry(42, 16, 280, 31);
  wordMark->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  wordMark->setPixmap(
      SvgPicture(QStringLiteral(":/about/maker-wordmark.svg"), QSize(280, 19), ratio));

  auto* bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("Bevel2"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(0, 53, 509, 2);

  PlacedLabel<QLabel>(this, "Label1", 42, 80, QStringLiteral("Quillmoor Tessaly"), TahomaBold(13));
  PlacedLabel<QLabel>(this, "Label7", 42, 111,
                      QStringLiteral("Version %1 (13 January 2016)").arg(QLatin1String(kVersion)),
                      TahomaBold(11));
  PlacedLabel<QLabel>(this, "Label2", 42, 139, MakerNotice(), TahomaBold(11));
  ClickLabel* homepageLink =
      PlacedLabel<ClickLabel>(this, "Label3", 42, 166, MakerWebAddressText(), TahomaBold(11, true));
  ClickLabel* licenceLink = PlacedLabel<ClickLabel>(
      this, "Label4", 42, 195, QStringLiteral("End User License Agreement"), TahomaBold(11, true));
  for (ClickLabel* link : {homepageLink, licenceLink}) {
    QPalette navy = link->palette();
    navy.setColor(QPalette::WindowText, kNavy);
    link->setPalette(navy);
  }
  ClickLabel* facebookLink =
      PictureLink(this, "imgFacebookLike", 42, QStringLiteral(":/about/round-f.svg"), ratio);
  ClickLabel* tweetLink =
      PictureLink(this, "imgTweet", 93, QStringLiteral(":/about/round-bird.svg"), ratio);

  // A message about a link that did not open names it as the dialog shows it; the pictures,
  // which show no text, by what they stand for.
  connect(homepageLink, &ClickLabel::clicked, this, [this, homepageLink] {
    // The text shown and the target differ, as the text has lost its scheme, so both are passed
    // on: one for the message, one to open.
    open(homepageLink->text(), QString::fromLatin1(settings::MakerHomePage));
  });
  connect(licenceLink, &ClickLabel::clicked, this, [this, licenceLink] {
    // The licence is looked up as "Eula.txt"; the install lays it out under that name beside
    // "EULA.txt", so both spellings find it where names are case-sensitive.
    const QString path = programFolder_ + QStringLiteral("/Eula.txt");
    // If there is no such file, the click does nothing and no message appears.
    if (QFileInfo(path).isFile()) open(licenceLink->text(), path);
  });
  connect(facebookLink, &ClickLabel::clicked, this, [this] {
    open(QStringLiteral("Facebook"), QString::fromLatin1(settings::MakerFacebookPage));
  });
  connect(tweetLink, &ClickLabel::clicked, this, [this] {
    open(QStringLiteral("Twitter"), QString::fromLatin1(settings::MakerTwitterPage));
  });
}

void AboutDialog::ShowModalOver(QWidget* mainWindow) {
  // A call while the dialog is open returns at once, so exec() is not entered a second time.
  if (isVisible()) return;
  if (mainWindow != nullptr) {
    TieTo(*mainWindow);
    // Placed before it is shown, so it does not appear elsewhere and jump. The frame geometry
    // counts the main window's title bar and borders; without a main window this step is skipped.
    CentreFrameOver(*this, mainWindow->frameGeometry(), mainWindow);
  }
  // Set while the dialog is hidden, because Qt applies a change of modality only when a window is
  // next shown.
  setWindowModality(Qt::ApplicationModal);
  exec();
}

void AboutDialog::open(const QString& action, const QString& target) {
  shell_.OpenDocument(target, TellWhenNotOpened(this, messages_, action, target));
}

}  // namespace tessaly::ui
