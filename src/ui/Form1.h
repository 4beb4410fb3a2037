#pragma once
// The main window in Qt: native controls made from the window's table, their events handed to the controller.

#include "form/FormController.h"
#include "ui/ErrorDisplay.h"
#include "ui/RxSpinEdit.h"
#include "ui/WorkbookOpener.h"

#include <QWidget>

#include <array>
#include <chrono>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

// Builds every control, then runs FormCreate: seed, settings from the spin fields, the list files from the
// working folder. A failure there goes to errors and the window opens with what was loaded. Without makeSink a run
// writes a workbook and hands it to the opener.
class TForm1 : public QWidget, private FormView
{
    Q_OBJECT
public:
    // programFolder: where the program's own lists lie, for a list file the working folder lacks; empty for none.
    TForm1(ErrorDisplay& errors, WorkbookOpener& opener, SinkFactory makeSink = {}, QWidget* parent = nullptr,
           std::filesystem::path programFolder = {});

    Generator& Core() { return m_logic.Core(); }
    // How long a run may keep the window system waiting for an answer; zero answers it at every person.
    void SetAnswerInterval(std::chrono::milliseconds interval) { m_answerEvery = interval; }

    QTabWidget* TN1;
    QWidget* Page;        // the page "Lidi"
    QWidget* OptionsPage; // the page "Volby"
    QCheckBox* platne;    // "Platné údaje", on "Volby"
    QCheckBox *CB1, *CB2, *CB3, *CB4, *CB5, *CB6, *CB7, *CB8, *CB9, *CB10, *CB11, *CB12, *CB13, *CB14, *CB15, *CB16,
        *CB17, *mobil, *telefon, *fax, *email, *web;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11,
        *Label12, *Label13, *Label14;
    TRxSpinEdit *RxSpinEdit1, *RxSpinEdit2, *RxSpinEdit3, *RxSpinEdit4, *RxSpinEdit5, *RxSpinEdit6, *RxSpinEdit7,
        *RxSpinEdit8, *RxSpinEdit9, *RxSpinEdit10, *RxSpinEdit11, *RxSpinEdit12, *RxSpinEdit13;
    QPushButton* Button1;
    QProgressBar* PB1;

public slots:
    void FormCreate();
    void Button1Click();
    void RxSpinEdit1Change();
    void RxSpinEdit2Change();
    void RxSpinEdit3Change();
    void RxSpinEdit4Change();
    void RxSpinEdit5Change();
    void RxSpinEdit6Change();
    void RxSpinEdit7Change();
    void RxSpinEdit8Change();
    void RxSpinEdit9Change();
    void RxSpinEdit10Change();
    void RxSpinEdit11Change();
    void RxSpinEdit12Change();
    void RxSpinEdit13Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void SetTabOrder();
    // The notebook shows NotebookPages[page]: the window's own field is seen with "Lidi" only.
    void ShowPage(int page);
    QWidget* ParentOf(const FormControl& control);
    QWidget* Native(const FormControl& control) const { return m_native[FormControlIndex(control)]; }
    template <typename Control> Control* Native(std::string_view name) const;
    void SpinChange(const TRxSpinEdit& field);

    // FormView
    std::string SpinText(const FormControl& field) const override;
    void SetText(const FormControl& control, std::string_view text) override;
    bool Ticked(const FormControl& checkBox) const override;
    void ShowError(std::string_view message) override;

    FormController m_logic;
    ErrorDisplay& m_errors;
    WorkbookOpener& m_opener;
    SinkFactory m_makeSink;
    // Well within a window manager's patience, and short enough that an uncovered window is painted at once.
    std::chrono::milliseconds m_answerEvery{30};
    // The native control of each row of FormControls.
    std::array<QWidget*, FormControls.size()> m_native{};
};
