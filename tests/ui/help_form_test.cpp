#include "app/main_form.h"
#include "help/help_form.h"
#include "requests/request_form.h"

#include <QApplication>
#include <QClipboard>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kAboutTab = 2;

class HelpFormTest : public testing::Test {
protected:
    HelpFormTest() {
        main->AttachRequestForm(*form);
        main->AttachHelpForm(*help);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }

    void ShowAbout() { main->MainTabControl->setCurrentIndex(kAboutTab); }

    QTemporaryDir dir;
    std::unique_ptr<TMainForm> main = std::make_unique<TMainForm>(dir.filePath("Corvanel.ini"));
    std::unique_ptr<TRequestForm> form = std::make_unique<TRequestForm>(main.get());
    std::unique_ptr<THelpForm> help = std::make_unique<THelpForm>();
};

TEST_F(HelpFormTest, AboutTabShowsTheEnglishPageAndGivesItBack) {
    EXPECT_EQ(help->windowTitle(), "Help");
    EXPECT_FALSE(help->isVisible());
    const int requestHeight = main->REQPanel->height();
    ShowAbout();
    EXPECT_EQ(help->HelpPanel->parentWidget(), main->AboutPage);
    EXPECT_TRUE(help->HelpPanel->isVisible());
    EXPECT_TRUE(help->RichEdit->toPlainText().contains("Features"));
    EXPECT_FALSE(help->isVisible());

    main->MainTabControl->setCurrentIndex(0);
    EXPECT_FALSE(help->HelpPanel->isVisible());
    EXPECT_TRUE(main->REQPanel->isVisible());
    EXPECT_EQ(main->REQPanel->height(), requestHeight);
    // A second visit shows the same page again.
    ShowAbout();
    EXPECT_TRUE(help->HelpPanel->isVisible());
}

TEST_F(HelpFormTest, PageFollowsTheWindowSize) {
    ShowAbout();
    const QSize before = help->RichEdit->size();
    main->resize(main->width() + 200, main->height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(help->RichEdit->width(), before.width() + 200);
    EXPECT_EQ(help->RichEdit->height(), before.height() + 100);
}

TEST_F(HelpFormTest, PageIsReadOnlyAndItsTextCanBeCopied) {
    ShowAbout();
    const QString text = help->RichEdit->toPlainText();
    EXPECT_TRUE(help->RichEdit->isReadOnly());
    help->RichEdit->setFocus();
    QTest::keyClicks(help->RichEdit, "typed");
    QTest::keyClick(help->RichEdit, Qt::Key_Delete);
    EXPECT_EQ(help->RichEdit->toPlainText(), text);

    QTest::keyClick(help->RichEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(help->RichEdit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("Features"));
}

// The program ends with the help window going first; the borrowed page goes with the main window
// either way, and nothing is freed twice.
TEST_F(HelpFormTest, ClosingWhileAboutIsShownEndsCleanlyInEitherOrder) {
    for (bool helpFirst : {true, false}) {
        SCOPED_TRACE(helpFirst ? "help window freed first" : "main window freed first");
        if (!main) {
            main = std::make_unique<TMainForm>(dir.filePath("Corvanel.ini"));
            form = std::make_unique<TRequestForm>(main.get());
            help = std::make_unique<THelpForm>();
            main->AttachRequestForm(*form);
            main->AttachHelpForm(*help);
            main->show();
        }
        ShowAbout();
        EXPECT_TRUE(main->close());
        EXPECT_TRUE(QFile::exists(dir.filePath("Corvanel.ini")));
        form.reset();
        if (helpFirst) {
            help.reset();
            main.reset();
        } else {
            main.reset();
            help.reset();
        }
    }
}

} // namespace
