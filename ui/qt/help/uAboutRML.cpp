/*
 * Builds the About window and hands out its version texts. createControls() makes the widgets from
 * the layout that desktop::aboutLayout() computes, then FormCreate() sets the title and lets
 * desktop::fillAboutLabels() fill the labels through label(). From then on the labels are the
 * store: labelText() reads them back for the main window's presenter, while the file's name and
 * date are worked out anew from FExeFileName at each call.
 */
#include "ui/qt/help/uAboutRML.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <exception>

#include "desktop/HelpText.h"
#include "platform/UserInfo.h"
#include "text/Paths.h"
#include "ui/qt/common/CodePageText.h"
#include "ui/qt/common/Fonts.h"
#include "ui/qt/common/GuardedApplication.h"
#include "ui/qt/common/MessageBoxes.h"
#include "verinfo/uAppVerInfo.h"

namespace zrml::ui {

TfrmAbout* frmAbout = nullptr;

namespace {

QString fromU16(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// A delta-wing jet climbing through a night sky, seen from above.
QPixmap jetPicture()
{
    // The coordinates below belong to this 149 by 193 canvas and are not scaled, so another size
    // needs a new drawing.
    QPixmap pixmap(149, 193);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 193);
    sky.setColorAt(0, QColor(8, 16, 48));
    sky.setColorAt(1, QColor(40, 70, 120));
    p.fillRect(pixmap.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 225, 255));
    const QPoint stars[] = {{14, 20},  {120, 14}, {132, 60},  {20, 92},
                            {100, 40}, {30, 150}, {128, 170}, {60, 12}};
    for (const QPoint& s : stars)
        p.drawEllipse(s, 1, 1);

    // The outline runs clockwise from the nose and is mirrored about x = 74.5, half the width:
    // matching points add up to 149, as the wing tips do (132 + 17). A point moved on one side
    // needs its partner moved too.
    QPainterPath jet;
    jet.moveTo(74.5, 18); // nose
    jet.cubicTo(80, 34, 81, 56, 81, 76);
    jet.lineTo(132, 128); // right wing tip
    jet.lineTo(132, 138);
    jet.lineTo(82, 126);
    jet.lineTo(83, 150);
    jet.lineTo(104, 168); // right tail plane
    jet.lineTo(104, 175);
    jet.lineTo(80, 168);
    jet.lineTo(74.5, 178); // exhaust
    jet.lineTo(69, 168);
    jet.lineTo(45, 175);
    jet.lineTo(45, 168); // left tail plane
    jet.lineTo(66, 150);
    jet.lineTo(67, 126);
    jet.lineTo(17, 138);
    jet.lineTo(17, 128); // left wing tip
    jet.lineTo(68, 76);
    jet.cubicTo(68, 56, 69, 34, 74.5, 18);
    p.setBrush(QColor(150, 160, 175));
    p.setPen(QPen(QColor(230, 235, 245), 1.2));
    p.drawPath(jet);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 150, 220));
    p.drawEllipse(QRectF(71, 40, 7, 22)); // canopy
    QLinearGradient flame(0, 176, 0, 192);
    flame.setColorAt(0, QColor(255, 220, 120));
    flame.setColorAt(1, QColor(255, 90, 20, 0));
    p.setBrush(flame);
    p.drawPolygon(QPolygonF({QPointF(70, 176), QPointF(79, 176), QPointF(74.5, 192)}));
    return pixmap;
}

QLabel* makeLabel(QWidget* parent, const desktop::AboutLabelSpec& design)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(design.name));
    // The version resource's texts are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(QLatin1String(design.designText));
    label->setGeometry(design.rect.left, design.rect.top, design.rect.width, design.rect.height);
    label->setFont(classicWindowFont());
    label->setWordWrap(design.wordWrap);
    // Right alignment wins over word wrap. Wrapped text starts at the top so that its lines run
    // down the rectangle; a single line is centred in its height.
    label->setAlignment(design.rightAligned ? Qt::AlignRight | Qt::AlignVCenter
                        : design.wordWrap   ? Qt::AlignLeft | Qt::AlignTop
                                            : Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// The user's long time format without a time-zone part, which the time of a
// file does not have.
QString longTimeFormat()
{
    // A lower-case t stands for the time zone in Qt's format, but inside single quotes it is plain
    // text and must stay. So "HH:mm:ss t" becomes "HH:mm:ss", the leftover blank going with
    // trimmed(). The quotes are copied too, since toString() needs them to tell text from codes.
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.trimmed();
}

} // namespace

QString versionInfoDisplayText(const std::string& message)
{
    return tableText(desktop::messageRows(message));
}

QString dateTimeText(const platform::LocalDateTime& t)
{
    const QLocale locale = QLocale::system();
    QString text = locale.toString(QDate(t.year, t.month, t.day), QLocale::ShortFormat);
    const QTime time(t.hour, t.minute, t.second);
    // Seconds count: 00:00:00 gives the date alone, 00:00:01 gives date and time.
    if (time != QTime(0, 0))
        text += u' ' + locale.toString(time, longTimeFormat());
    return text;
}

TfrmAbout::TfrmAbout(const QString& exeFileName, QWidget* parent) : QDialog(parent), FExeFileName(exeFileName)
{
    // FormCreate() writes to the labels that this call makes, so it must come first. It stands
    // outside the try, so an exception here leaves the constructor.
    createControls();
    // An error here is shown as any error of window creation is, and start-up goes on.
    try {
        FormCreate();
    } catch (const std::exception& e) {
        GuardedApplication::showException(fromCodePage(e.what()));
    }
}

void TfrmAbout::createControls()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    // CustomizeWindowHint drops the default title-bar buttons and only the title is asked for
    // again, so the OK button is the visible way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(desktop::kAboutClientWidth, desktop::kAboutClientHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    const QFontMetrics metrics(classicWindowFont());
    int captions = 0;
    for (const char* caption : desktop::kAboutCaptions)
        captions = std::max(captions, metrics.horizontalAdvance(QLatin1String(caption)));
    const desktop::AboutLayout layout = desktop::aboutLayout(captions);
    const auto place = [](QWidget* w, const desktop::OuterRect& r) {
        w->setGeometry(r.left, r.top, r.width, r.height);
    };

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    place(Panel1, layout.panel);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette panel = Panel1->palette();
    panel.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    Panel1->setPalette(panel);
    Panel1->setAutoFillBackground(true);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    place(Button1, layout.button);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TfrmAbout::Button1Click);

    // Indexed by AboutLabelId, so the order must match that enumeration and the table in label().
    // The entries are addresses of the members, which lets the loop set them; the members have no
    // initial value, so the layout must hold a spec for each id.
    QLabel** labels[] = {&lblProductname, &lblVersion,   &lblFilename, &lblDescription,
                         &lblDate,        &lblCopyright, &Label1,      &Label2,
                         &Label3,         &Label4,       &lblAuthor,   &lblComment};
    for (const desktop::AboutLabelSpec& design : layout.labels)
        *labels[int(design.id)] = makeLabel(design.onPanel ? Panel1 : static_cast<QWidget*>(this), design);

    Img_Quend = new QLabel(Panel1);
    Img_Quend->setObjectName(QStringLiteral("Img_Quend"));
    place(Img_Quend, layout.picture);
    Img_Quend->setAlignment(Qt::AlignCenter);
    Img_Quend->setPixmap(jetPicture());
}

QLabel* TfrmAbout::label(desktop::AboutLabelId id)
{
    // The same order as in createControls(); a new id needs an entry in both tables.
    QLabel* const labels[] = {lblProductname, lblVersion,   lblFilename, lblDescription,
                              lblDate,        lblCopyright, Label1,      Label2,
                              Label3,         Label4,       lblAuthor,   lblComment};
    return labels[int(id)];
}

void TfrmAbout::FormCreate()
{
    // The title names the running program, the labels the file in FExeFileName; the two differ
    // when the constructor was given another executable.
    setWindowTitle(fromCodePage(
        desktop::aboutTitle(toCodePage(QFileInfo(QCoreApplication::applicationFilePath()).fileName()))));
    desktop::fillAboutLabels(
        FExeFileName.toStdU16String(), fromCodePage(GetExeFileName()).toStdU16String(),
        ExeDateText().toStdU16String(),
        [this](desktop::AboutLabelId id, const std::u16string& text) { label(id)->setText(fromU16(text)); });
}

void TfrmAbout::Button1Click()
{
    close();
}

void TfrmAbout::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject the dialog on Escape. Accepting the event also keeps it from going on
    // to a parent.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // The size is fixed since createControls(), so half of it can be taken off the screen's centre
    // before the window appears.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

std::string TfrmAbout::GetExeFileName() const
{
    return ExtractFileName(toCodePage(FExeFileName));
}

QString TfrmAbout::ExeDateText() const
{
    // When fileAgeDos() gives no value, the text is empty.
    const auto age = platform::fileAgeDos(toCodePage(FExeFileName));
    return age ? dateTimeText(*age) : QString();
}

std::string TfrmAbout::exeDateText() const
{
    return toCodePage(ExeDateText());
}

std::string TfrmAbout::labelText(desktop::AboutLabel label) const
{
    // AboutLabel is a different enumeration from AboutLabelId: the description is entry 1 here but
    // entry 3 in label(). An id of one must not index the other's table.
    const QLabel* labels[] = {lblProductname, lblDescription, lblVersion,
                              lblCopyright,   lblComment,     lblAuthor};
    return toCodePage(labels[int(label)]->text());
}

} // namespace zrml::ui
