/*
 * Builds the About box once, in the constructor, from a VersionInfo that the caller passes or that
 * is read from the running application. The build step stacks the icon, five text labels and the
 * OK button in one column whose layout then fixes the size of the box. Labels with no text stay
 * hidden but still exist, so their texts can be read by index. Placing the box is left to the show
 * event, when its size is known.
 */
#include "common/ui/frmRK_ABOUT.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QVersionNumber>

frmRK_ABOUT::VersionInfo frmRK_ABOUT::VersionInfo::fromApplication() {
    VersionInfo v;
    v.productName = QCoreApplication::applicationName();
    const QVersionNumber n = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    v.major = n.segmentAt(0);
    v.minor = n.segmentAt(1);
    v.revision = n.segmentAt(2);
    v.companyName = QCoreApplication::organizationName();
    // Reading a property needs a live application object, unlike the static getters above; without
    // one the rights line stays empty and its label is hidden.
    if (QCoreApplication::instance())
        v.legalCopyright = QCoreApplication::instance()->property("legalCopyright").toString();
    return v;
}

frmRK_ABOUT::frmRK_ABOUT(QWidget* parent) : frmRK_ABOUT(VersionInfo::fromApplication(), parent) {}

frmRK_ABOUT::frmRK_ABOUT(const VersionInfo& info, QWidget* parent) : QDialog(parent) {
    build(info);
}

void frmRK_ABOUT::build(const VersionInfo& info) {
    setWindowTitle(QStringLiteral("About"));
    // A fixed little box: no minimize or maximize, no task-bar entry of its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xee, 0xef, 0xf1));  // light grey
    setPalette(pal);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(32, 28, 32, 20);
    root->setSpacing(6);

    picAbout_ = new QLabel(this);
    picAbout_->setAlignment(Qt::AlignCenter);
    // The icon is looked for in three steps, each tried only when the one before gave none: the
    // parent's top-level window, the application, then the style's stock computer icon, so the
    // picture does not depend on the program setting an icon.
    QIcon icon = parentWidget() ? parentWidget()->window()->windowIcon() : QIcon();
    if (icon.isNull()) icon = QApplication::windowIcon();
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    picAbout_->setPixmap(icon.pixmap(64, 64));
    root->addWidget(picAbout_);
    root->addSpacing(10);

    // The order matters: the index of a text is the index of its label, which the font and colour
    // settings below and labelText() rely on. Entry 3 is always empty, so its label never shows.
    const QString texts[5] = {
        info.productName + u' ' + QString::number(info.major) + u'.' + QString::number(info.minor) + u'.' +
            QString::number(info.revision),
        info.companyName,
        info.legalCopyright,
        QString(),
        QStringLiteral("ZOL"),
    };
    for (int i = 0; i < 5; ++i) {
        lblAbout_[i] = new QLabel(texts[i], this);
        lblAbout_[i]->setAlignment(Qt::AlignHCenter);
        lblAbout_[i]->setWordWrap(true);
        lblAbout_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A hidden label takes no room in the layout, so a missing company or rights line leaves
        // no gap.
        lblAbout_[i]->setVisible(!texts[i].isEmpty());
        lblAbout_[i]->setMinimumWidth(340);  // wrapped lines would otherwise shrink the box
        root->addWidget(lblAbout_[i]);
    }
    // Sizes are scaled from the label's own font, so they follow the user's font setting: a 10
    // point font gives a 13.5 point bold title and a 9 point rights line.
    QFont big = lblAbout_[0]->font();
    big.setPointSizeF(big.pointSizeF() * 1.35);
    big.setBold(true);
    lblAbout_[0]->setFont(big);
    QFont small = lblAbout_[2]->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    lblAbout_[2]->setFont(small);
    QPalette muted = lblAbout_[2]->palette();
    muted.setColor(QPalette::WindowText, QColor(0x55, 0x5b, 0x63));
    lblAbout_[2]->setPalette(muted);
    lblAbout_[4]->setPalette(muted);

    root->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK_->setDefault(true);
    cmdOK_->setMinimumWidth(96);
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cmdOK_);
    buttons->addStretch(1);
    root->addLayout(buttons);

    // Ties the dialog to its layout's size hint, so the user cannot resize it and it grows with
    // longer texts.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    QCoreApplication::processEvents();
}

// Any index outside 0 to 4 gives an empty string. No null check is needed, as the constructor has
// made all five labels.
QString frmRK_ABOUT::labelText(int i) const {
    return i >= 0 && i < 5 ? lblAbout_[i]->text() : QString();
}

// Runs at each show event, so a box the user moved is centred again when reopened. The available
// area leaves out task bars and may not start at 0,0, which is why its centre is used: for a 1920
// x 1040 area at the origin the centre is (959, 519), and a 400 x 300 box goes to (759, 369).
void frmRK_ABOUT::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (QScreen* sc = screen()) {
        const QRect area = sc->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}
