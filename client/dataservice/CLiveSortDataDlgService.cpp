// The setup page's data service group: where the service is, the account, and the log-in.
#include "client/dataservice/CLiveSortDataDlg.h"

#include "client/dataservice/CCentreClient.h"
#include "client/dataservice/ServerSettings.h"
#include "platform/system/System.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// The log-in text is "user,password$": a user name holding either character, or a password
// holding "$", would change what the service reads.
std::string CredentialFault(const std::string& user, const std::string& password) {
    // With the user name "a,b" and the password "c" the text would be "a,b,c$", where the end of
    // the name can no longer be told. A comma in the password is accepted. An empty return means
    // that both can be used.
    if (user.find_first_of(",$") != std::string::npos)
        return "A user name may not hold \",\" or \"$\".";
    if (password.find('$') != std::string::npos)
        return "A password may not hold \"$\".";
    return {};
}

} // namespace

void CLiveSortDataDlg::BuildServiceControls() {
    auto label = [this](int id, const char* text, int x, int y, int w) {
        AddControl(id, new QLabel(QString::fromLatin1(text)), Dlu(x, y, w, 10));
    };
    auto edit = [this](int id, int x, int y, int w) {
        return AddControl(id, new QLineEdit, Dlu(x, y, w, 12));
    };
    AddControl(IDC_SERVICE_GROUP, new QGroupBox(QStringLiteral("Data Service")), Dlu(5, 5, 350, 70));
    label(IDC_SERVICE_HOST_LABEL, "Host :", 15, 20, 50);
    edit(IDC_SERVICE_HOST, 67, 18, 140);
    label(IDC_SERVICE_PORT_LABEL, "Port :", 215, 20, 35);
    // The pattern limits the length to five digits, not the value, and it accepts an empty field.
    edit(IDC_SERVICE_PORT, 252, 18, 93)
        ->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), this));
    label(IDC_SERVICE_USER_LABEL, "User Name :", 15, 36, 50);
    edit(IDC_SERVICE_USER, 67, 34, 140);
    label(IDC_SERVICE_PASSWORD_LABEL, "Password :", 215, 36, 35);
    edit(IDC_SERVICE_PASSWORD, 252, 34, 93)->setEchoMode(QLineEdit::Password);
    AddControl(IDC_SERVICE_LOGIN, new QPushButton(QStringLiteral("Log In")), Dlu(15, 51, 60, 14));
    AddControl(IDC_SERVICE_LOGOUT, new QPushButton(QStringLiteral("Log Out")), Dlu(80, 51, 60, 14));
    edit(IDC_SERVICE_RESULT, 145, 52, 200)->setReadOnly(true);
    Item(IDC_SERVICE_GROUP)->lower();

    OnCommand(IDC_SERVICE_LOGIN, [this] { OnServiceLogIn(); });
    OnCommand(IDC_SERVICE_LOGOUT, [this] { OnServiceLogOut(); });
}

void CLiveSortDataDlg::LoadServiceFields() {
    // Works on a copy of the settings and fills only the page; they are stored by OnServiceLogIn.
    const ServerSettings settings = GetCentreSettings();
    SetItemText(IDC_SERVICE_HOST, settings.host);
    SetItemText(IDC_SERVICE_PORT, settings.port);
    SetItemText(IDC_SERVICE_USER, settings.userName);
    // A stored password this user's key cannot open is never shown; it must be typed again.
    const bool unopened = plat::IsUnopenedSecret(settings.password);
    SetItemText(IDC_SERVICE_PASSWORD, unopened ? std::string() : settings.password);
    if (unopened)
        SetStatus(IDC_SERVICE_RESULT,
                  "The stored password could not be opened with this user's key; type it again.");
}

void CLiveSortDataDlg::OnServiceLogIn() {
    // Starts from the current settings, so whatever has no field on the page keeps its value.
    // Nothing is stored until the tests below pass, so a refused log-in leaves the settings in use
    // unchanged.
    ServerSettings settings = GetCentreSettings();
    settings.host = GetItemText(IDC_SERVICE_HOST);
    settings.port = GetItemText(IDC_SERVICE_PORT);
    settings.userName = GetItemText(IDC_SERVICE_USER);
    const std::string typed = GetItemText(IDC_SERVICE_PASSWORD);
    // An empty field keeps a stored password that could not be opened, so the file keeps it.
    if (!typed.empty() || !plat::IsUnopenedSecret(settings.password))
        settings.password = typed;
    std::string fault = MissingCentreSetting(settings);
    if (fault.empty())
        fault = CredentialFault(settings.userName, settings.password);
    if (!fault.empty()) {
        SetStatus(IDC_SERVICE_RESULT, fault);
        return;
    }
    // Has to come before the write, which is given only the folder and not these settings, and
    // before the log-in request.
    SetCentreSettings(settings);
    // A failed write is reported but does not end the log-in: the request below is sent either
    // way.
    if (!WriteCentreSettings(plat::GetExeFolder())) {
        SetStatus(IDC_SERVICE_RESULT, "The settings could not be stored (ServerPara.ini).");
    } else {
        SetStatus(IDC_SERVICE_RESULT, "Logging in ...");
    }
    // Sent after the status text is set, so that the refusal, a result of 0, replaces "Logging in
    // ..." and is not overwritten by it.
    if (!m_mainWindow || m_mainWindow->SendMessage(WM_CENTRE_REQUEST, CCentreClient::LogInKind, 0) == 0)
        SetStatus(IDC_SERVICE_RESULT, "A log-in or log-out is still running.");
}

void CLiveSortDataDlg::OnServiceLogOut() {
    // Uses the same message as the log-in, told apart by the kind. Without a main window nothing
    // happens.
    if (m_mainWindow)
        m_mainWindow->SendMessage(WM_CENTRE_REQUEST, CCentreClient::LogOutKind, 0);
}
