// The rules of the application's style sheet (Look.h). Colours are named: `$name` after the
// palette, `$themePrimary` / `$themeSecondary` for the user's theme pair.
//
// One sheet orders its rules by specificity, then by position: the general rules come
// first; a look of a kind of page or window (`[role="voucher"] QPushButton`) follows and
// refines them with the same or a higher specificity; the kit's pieces that sit inside those
// windows (title bars, banners, voucher heads, lists) come last and win over the window's
// rules of equal specificity.
//
// A page's or window's role is named without its class (`[role="voucher"]`, not
// `QDialog[role="voucher"]`): every widget's rules are matched against its ancestors, and an
// attribute is checked much faster than a class name (opening the main window takes a third
// less time).
#include "shell/ui/Look.h"

#include "shell/Machines.h"
#include "shell/ui/MachineLook.h"

#include <QColor>

namespace zud::ui {

namespace {

// The main window: the bar, the tabs, the home tiles, the login page, the settings menu, the
// users' pages; and the general look of buttons, fields, group boxes, headers and menus.
const char *const kGeneral = R"(
QWidget#MainCentral, QWidget#TabUser, QWidget#tab_Home, QStackedWidget#ZEV_apps > QWidget { background:$window; }
QWidget { color:$text; font-size:10pt; }
QWidget#MainBAR { background:$themePrimary; }
QLabel#MainBarTitle { color:$onAccent; font-size:12pt; font-weight:600; }
QLabel#MainBarUser, QLabel#lbl_Horloge { color:$onAccent; font-size:10.5pt; }
QLabel#lbl_Horloge { font-weight:600; padding:0 6px; }
QToolButton[role="header"] { color:$onAccent; background:transparent; border:none; border-radius:4px; padding:6px 8px; font-weight:600; }
QToolButton[role="header"]:hover { background:$themeSecondary; }
QToolButton[role="header"]::menu-indicator { image:none; }
QWidget#stelrTABS QToolButton { background:transparent; border:none; border-bottom:3px solid transparent; padding:10px 14px 7px 12px; font-weight:600; }
QWidget#stelrTABS[menuStyle="colored"] { background:$themeSecondary; }
QWidget#stelrTABS[menuStyle="colored"] QToolButton { color:$onAccent; }
QWidget#stelrTABS[menuStyle="colored"] QToolButton:hover { background:$barHover; }
QWidget#stelrTABS[menuStyle="colored"] QToolButton:checked { background:$themePrimary; border-bottom:3px solid $onAccent; }
QWidget#stelrTABS[menuStyle="modern"] { background:$menuLight; border-bottom:1px solid $border; }
QWidget#stelrTABS[menuStyle="modern"] QToolButton { color:$text; }
QWidget#stelrTABS[menuStyle="modern"] QToolButton:hover { background:$menuLighter; }
QWidget#stelrTABS[menuStyle="modern"] QToolButton:checked { background:$menuLighter; color:$themePrimary; border-bottom:3px solid $themePrimary; }
QWidget#HomeTiles[menuStyle="modern"] QToolButton[role="tile"] { background:$surface; color:$text; border:1px solid $border; }
QWidget#HomeTiles[menuStyle="modern"] QToolButton[role="tile"]:hover { background:$menuLighter; border-color:$themePrimary; }
QWidget#stelrTABS QToolButton[badge="true"] { padding-right:44px; }
QLabel#stelrTABS_Badge { background:$alert; color:$onAccent; border-radius:10px; padding:0 6px; font-size:8.5pt; font-weight:700; }
QStackedWidget#P_main_top { background:$surface; border-bottom:1px solid $border; }
QToolButton[role="tile"] { color:$onAccent; border:none; border-radius:8px; font-size:10.5pt; font-weight:600; padding:14px 8px 12px 8px; }
QLabel#lbl_Bienvenue { font-size:15pt; color:$textSoft; }
QLabel[role="hint"] { color:$textMuted; }
QLabel#PageTitle { font-size:15pt; font-weight:600; color:$text; }
QLabel#CardTitle { font-size:11pt; font-weight:600; }
QFrame[card="true"] { background:$surface; border:1px solid $border; border-radius:8px; }
QListView#Grid_HistoriqueTv { border:none; border-top:1px solid $divider; background:$surface; }
QListView#Grid_HistoriqueTv::item { border-bottom:1px solid $divider; }
QListView#Grid_HistoriqueTv::item:selected { background:$themePrimary; }
QCommandLinkButton#btn_Deconnexion { background:$surface; border:1px solid $border; border-radius:6px; color:$danger; }
QCommandLinkButton#btn_Deconnexion:hover { border-color:$danger; }
QWidget#ConfigMenu { background:$surface; border-right:1px solid $border; }
QLabel#ConfigMenuTitle { font-size:13pt; font-weight:600; padding:4px 22px; }
QPushButton[role="configEntry"] { text-align:left; border:none; border-left:4px solid transparent; padding:10px 18px; background:transparent; color:$textSoft; }
QPushButton[role="configEntry"]:hover { background:$surfaceMuted; }
QPushButton[role="configEntry"]:checked { border-left:4px solid $themePrimary; background:$accentSoft; color:$themePrimary; font-weight:600; }
QPushButton { background:$surface; border:1px solid $borderInput; border-radius:5px; padding:7px 16px; }
QPushButton:hover { border-color:$themePrimary; }
QPushButton:disabled { color:$textDisabled; background:$window; }
QPushButton[role="primary"] { background:$themePrimary; color:$onAccent; border:1px solid $themePrimary; font-weight:600; }
QPushButton[role="primary"]:hover { background:$themeSecondary; border-color:$themeSecondary; }
QPushButton[role="link"] { background:transparent; border:none; color:$themePrimary; padding:4px 2px; }
QPushButton[role="link"]:hover { text-decoration:underline; }
QPushButton[role="close"] { background:transparent; border:none; color:$onAccent; font-weight:bold; padding:4px 10px; }
QPushButton[role="close"]:hover { background:$barHover; }
QSpinBox { min-width:50px; }
QLineEdit, QSpinBox { background:$surface; border:1px solid $borderInput; border-radius:5px; padding:6px 8px; }
QLineEdit:focus, QSpinBox:focus { border:1px solid $themePrimary; }
QFrame#LoginCard { background:$surface; border:1px solid $border; border-radius:10px; }
QLabel#LoginBrand { color:$themePrimary; font-size:10pt; font-weight:600; letter-spacing:1px; }
QLabel#LoginTitle { font-size:18pt; font-weight:600; }
QLabel#LoginSubtitle { color:$textSubtle; padding-bottom:6px; }
QLabel#LoginName { font-size:12pt; font-weight:600; }
QListWidget#LoginUserList { outline:0; border:1px solid $border; border-radius:6px; background:$surface; font-size:11pt; }
QListWidget#LoginUserList::item { padding:2px 6px; }
QListWidget#LoginUserList::item:selected { background:$accentSoft; color:$text; border-left:3px solid $themePrimary; }
QFrame#LoginError, QFrame#FormError { background:$dangerSoft; border:1px solid $dangerBorder; border-radius:5px; }
QLabel#LoginErrorText, QLabel#FormErrorText { color:$danger; font-weight:600; }
QFrame#LoginError QPushButton, QFrame#FormError QPushButton { border:none; background:transparent; color:$danger; font-weight:bold; padding:2px 8px; }
QDialog#TFrm_Ajt_Utilisateur { background:$surfaceAlt; border:1px solid $borderDark; }
QWidget#FormTopBar { background:$themePrimary; }
QLabel#FormTitle { color:$onAccent; font-size:12pt; font-weight:600; }
QGroupBox { background:$surface; border:1px solid $border; border-radius:6px; margin-top:14px; padding:10px 8px 6px 8px; font-weight:600; }
QGroupBox::title { subcontrol-origin:margin; left:10px; padding:0 4px; color:$themePrimary; }
QGroupBox QCheckBox { font-weight:normal; }
QTableWidget#Grid_Utilisateurs { background:$surface; border:1px solid $border; border-radius:6px; font-size:11pt; }
QTableWidget#Grid_Utilisateurs::item:selected { background:$accentSoft; color:$text; }
QHeaderView::section { background:$surfaceAlt; border:none; border-bottom:1px solid $border; padding:6px; font-weight:600; color:$textMuted; }
QMenu { background:$surface; border:1px solid $borderInput; padding:4px; }
QMenu::item { padding:7px 26px 7px 14px; }
QMenu::item:selected { background:$accentSoft; color:$themePrimary; }
QMenu::item:disabled { color:$textDisabled; }
QMenu::separator { height:1px; background:$border; margin:4px 8px; }
)";

// The looks of kinds of pages and windows, set on the page or dialog as its role. A window
// opened from another (a picker from a voucher window) is inside it: its look comes after.
const char *const kLooks = R"(
[role="listBar"] { background:$surface; }
[role="listBar"] QPushButton, [role="listBar"] QToolButton { padding:7px 14px; border:1px solid $borderInput; border-radius:3px; background:$surface; }
[role="listBar"] QPushButton:hover, [role="listBar"] QToolButton:hover { background:$header; }
[role="listBar"] QToolButton { padding-right:22px; }
[role="listBar"] QPushButton[role="primary"] { background:$themePrimary; color:$onAccent; border:none; font-weight:bold; }
[role="listBar"] QPushButton[role="primary"]:hover { background:$themeSecondary; }
[role="listBar"] QPushButton:checked { background:$themeSecondary; color:$onAccent; }
[role="listBar"] QLineEdit { padding:6px; border:1px solid $borderInput; border-radius:3px; min-width:260px; }

[role="voucher"] { background:$window; border:1px solid $themePrimary; }
[role="voucher"] QPushButton { padding:7px 14px; }
[role="voucher"] QPushButton[role="primary"] { background:$themePrimary; color:$onAccent; border:none; border-radius:3px; font-weight:bold; padding:8px 24px; }
[role="voucher"] QPushButton[role="primary"]:hover { background:$themeSecondary; }
[role="voucher"] QPushButton[role="strong"] { font-weight:bold; }
[role="voucher"] QPushButton[role="lineDelete"] { color:$dangerStrong; background:$surface; border:1px solid $dangerBorder; border-radius:3px; padding:1px 8px; margin:2px 6px; font-weight:bold; }
[role="voucher"] QPushButton[role="lineDelete"]:hover { background:$dangerSoft; }
[role="voucher"] QLabel[role="count"] { color:$themePrimary; font-weight:bold; }
[role="voucher"] QLabel[role="validStamp"] { color:$success; border:2px solid $success; border-radius:4px; padding:3px 10px; font-weight:bold; }
[role="voucher"] QFrame[role="totalsBar"] { background:$header; border:1px solid $borderSoft; border-top:none; }
[role="voucher"] QLabel[role="total"] { font-weight:bold; font-size:12pt; color:$text; }
[role="voucher"] QLineEdit[role="payment"] { padding:5px; border:1px solid $borderInput; border-radius:3px; background:$surface; font-size:11pt; font-weight:bold; }
[role="voucher"] QLineEdit[role="payment"]:disabled { background:$fieldDisabled; color:$textDisabled; }
[role="voucher"] QGroupBox { background:$surface; border:1px solid $borderSoft; border-radius:4px; margin-top:16px; padding:8px; font-weight:bold; color:$themePrimary; }
[role="voucher"] QGroupBox::title { subcontrol-origin:margin; left:10px; padding:0 4px; }
[role="voucher"] > QGroupBox QCheckBox, [role="voucher"] > QGroupBox QLabel { font-weight:normal; color:$text; }
[role="voucher"] QLabel[role="rest"] { font-weight:bold; color:$text; }
[role="voucher"] QLabel[role="rest"][owing="true"] { color:$dangerStrong; }
[role="voucher"] QLabel[role="rest"][owing="false"] { color:$success; }
[role="voucher"] QLabel[role="rest"][owing="back"] { color:$warningText; }
QLabel#FieldMessage { color:$danger; background:$surface; border:1px solid $danger; border-radius:3px; padding:2px 6px; font-weight:600; }
QLabel#st_ch_ProfitNet { font-weight:600; }
QLabel#st_ch_ProfitNet[profit="loss"] { color:$danger; }
QLabel#st_ch_ProfitNet[profit="none"] { color:$notValidated; }
QLabel#st_ch_ProfitNet[profit="gain"] { color:$success; }

[role="machineLine"], [role="freeLine"], [role="paymentConfirm"] { background:$window; border:1px solid $themePrimary; }
[role="machineLine"] QLabel, [role="freeLine"] QLabel, [role="paymentConfirm"] QLabel { color:$text; }
[role="machineLine"] QGroupBox { background:$surface; border:1px solid $borderSoft; border-radius:4px; margin-top:18px; padding:10px 8px 8px 8px; font-weight:bold; color:$themePrimary; }
[role="machineLine"] QGroupBox::title { subcontrol-origin:margin; left:10px; padding:0 4px; }
[role="machineLine"] QLabel[role="machineNumber"] { font-weight:bold; color:$themePrimary; font-size:11pt; }
[role="machineLine"] QLineEdit, [role="machineLine"] QComboBox { padding:5px; border:1px solid $borderInput; border-radius:3px; background:$surface; min-height:18px; }
[role="machineLine"] QLineEdit:read-only { background:$surfaceAlt; }
[role="machineLine"] QLineEdit:disabled { background:$fieldDisabled; color:$textDisabled; }
[role="machineLine"] QLineEdit[missing="true"] { border:1px solid $danger; background:$dangerSoft; }
[role="machineLine"] QPushButton { padding:6px 14px; }
[role="machineLine"] QTableWidget[role="faultList"] { border:1px solid $borderInput; }
[role="machineLine"] QTableWidget[role="faultList"] QHeaderView::section { background:$header; border:none; padding:5px; font-weight:bold; }
[role="machineLine"] QPushButton[role="inlineDelete"] { color:$dangerStrong; border:none; padding:2px 8px; font-weight:bold; }
[role="machineLine"] QPushButton[role="inlineDelete"]:hover { background:$dangerSoft; }
[role="freeLine"] QLineEdit { padding:5px; border:1px solid $borderInput; border-radius:3px; background:$surface; min-height:18px; }
[role="freeLine"] QSpinBox { min-height:26px; }
[role="freeLine"] QPushButton, [role="paymentConfirm"] QPushButton { padding:7px 14px; }
[role="paymentConfirm"] QLabel[role="question"] { color:$warningText; font-weight:bold; }
[role="paymentConfirm"] QLabel[role="total"] { font-weight:bold; font-size:12pt; color:$themePrimary; }
[role="paymentConfirm"] QLineEdit[role="payment"] { padding:6px; border:1px solid $borderInput; border-radius:3px; background:$surface; font-size:12pt; }
[role="machineLine"] QPushButton[role="primary"], [role="freeLine"] QPushButton[role="primary"], [role="paymentConfirm"] QPushButton[role="primary"] { background:$themePrimary; color:$onAccent; border:none; border-radius:3px; font-weight:bold; padding:8px 22px; }
[role="machineLine"] QPushButton[role="primary"]:hover, [role="freeLine"] QPushButton[role="primary"]:hover, [role="paymentConfirm"] QPushButton[role="primary"]:hover { background:$themeSecondary; }

[role="picker"] { background:$surface; border:1px solid $themePrimary; }
[role="picker"] QLineEdit, [role="picker"] QComboBox { padding:6px; border:1px solid $borderInput; font-size:10pt; }
[role="picker"] QPushButton, [role="picker"] QToolButton { padding:6px 14px; }
[role="picker"] QListWidget { border:1px solid $borderInput; font-size:10pt; }
[role="picker"] QListWidget::item { padding:4px; }
[role="picker"] QPushButton[role="primary"] { background:$themePrimary; color:$onAccent; border:none; border-radius:3px; font-weight:bold; padding:8px 22px; }
[role="picker"] QPushButton[role="primary"]:hover { background:$themeSecondary; }

[role="clientsBar"] { background:$window; border-bottom:1px solid $borderSoft; }
[role="clientsBar"] QPushButton { padding:6px 14px; border:1px solid $borderStrong; border-radius:3px; background:$surface; }
[role="clientsBar"] QPushButton:hover { background:$accentSoft; }
[role="clientsBar"] QPushButton[role="primary"] { background:$themePrimary; color:$onAccent; border-color:$themePrimary; font-weight:bold; }
[role="clientsBar"] QToolButton { padding:5px 10px; border:1px solid $borderStrong; border-radius:3px; background:$surface; }
[role="clientsBar"] QToolButton:checked { background:$themeSecondary; color:$onAccent; border-color:$themeSecondary; }
[role="clientsBar"] QLineEdit { padding:5px; border:1px solid $borderStrong; border-radius:3px; background:$surface; }
[role="clientsBar"] QComboBox { padding:4px 8px; }
[role="clientsPage"] QLabel[role="count"] { color:$textCaption; padding:4px 6px; }
[role="clientsPage"] QTableView { gridline-color:$gridLine; selection-background-color:$themeSecondary; }
[role="clientsPage"] QHeaderView::section { background:$headerSoft; border:none; border-right:1px solid $borderSoft; border-bottom:1px solid $borderInput; padding:4px 6px; font-weight:bold; }

[role="clientForm"] { background:$surfaceAlt; border:1px solid $themePrimary; }
[role="clientForm"] QDialog { background:$surfaceAlt; }
[role="clientForm"] QPushButton { padding:6px 18px; border-radius:3px; border:1px solid $borderDarker; background:$surface; }
[role="clientForm"] QPushButton:hover { background:$accentSoft; }
[role="clientForm"] QPushButton:default { background:$themePrimary; color:$onAccent; border-color:$themePrimary; }
[role="clientForm"] QLineEdit, [role="clientForm"] QDateEdit, [role="clientForm"] QComboBox, [role="clientForm"] QPlainTextEdit { padding:3px; border:1px solid $borderStrong; border-radius:2px; background:$surface; }
[role="clientForm"] QLineEdit:focus, [role="clientForm"] QDateEdit:focus, [role="clientForm"] QComboBox:focus, [role="clientForm"] QPlainTextEdit:focus { border-color:$themeSecondary; }
[role="clientForm"] QLabel[role="photo"] { background:$surface; border:1px solid $borderInput; }
[role="clientForm"] QFrame[role="addBar"] { background:$accentSoft; border:1px solid $accentSoftBorder; border-radius:3px; }
[role="clientForm"] QLabel[role="clientName"] { font-size:15pt; font-weight:bold; color:$text; }
[role="clientForm"] QLabel[role="caption"] { color:$textCaption; }
[role="clientForm"] QLabel[role="amount"] { font-weight:bold; font-size:11pt; }
[role="clientForm"] QFrame[role="balance"] { background:$themePrimary; border-radius:4px; }
[role="clientForm"] QFrame[role="balance"] QLabel { color:$onAccent; }
[role="clientForm"] QLabel[role="balanceAmount"] { font-size:18pt; font-weight:bold; }
[role="clientForm"] QPushButton[role="link"] { border:none; background:transparent; color:$themePrimary; text-decoration:underline; padding:0; text-align:left; }
[role="errorPanel"] { background:$alert; border-radius:3px; }
[role="errorPanel"] QLabel { color:$onAccent; font-weight:bold; }
[role="errorPanel"] QToolButton { color:$onAccent; border:none; font-weight:bold; }

[role="cataloguePage"] QLabel[role="pageTitle"] { font-size:15pt; font-weight:bold; color:$text; }
[role="cataloguePage"] QLabel[role="listTitle"] { font-size:10pt; font-weight:bold; color:$text; letter-spacing:1px; }
[role="cataloguePage"] QLabel[role="listCount"] { color:$onAccent; background:$textEmpty; border-radius:8px; padding:0px 7px; font-size:8pt; }
[role="cataloguePage"] QLabel[role="hint"] { color:$textMuted; }
[role="cataloguePage"] QToolButton { min-width:26px; min-height:24px; border:1px solid $borderStrong; border-radius:3px; background:$button; font-weight:bold; font-size:11pt; color:$text; }
[role="cataloguePage"] QToolButton:hover { background:$accentSoftHover; border-color:$themeSecondary; }
[role="cataloguePage"] QToolButton:checked { background:$accentSoftChecked; border-color:$themeSecondary; }
[role="cataloguePage"] QPushButton[role="command"] { padding:6px 14px; border:1px solid $borderStrong; border-radius:3px; background:$button; color:$text; }
[role="cataloguePage"] QPushButton[role="command"]:hover { background:$accentSoftHover; border-color:$themeSecondary; }
[role="cataloguePage"] QPushButton[role="accent"] { padding:7px 16px; border-radius:3px; background:$themePrimary; color:$onAccent; font-weight:bold; border:1px solid $themePrimary; }
[role="cataloguePage"] QPushButton[role="accent"]:hover { background:$themeSecondary; }
[role="cataloguePage"] QPushButton[role="danger"] { padding:6px 14px; border:1px solid $dangerBorderSoft; border-radius:3px; background:$dangerSoft; color:$dangerText; }
[role="cataloguePage"] QPushButton[role="danger"]:hover { background:$dangerSoftHover; }
[role="cataloguePage"] QTableView { border:1px solid $borderInput; background:$surface; alternate-background-color:$surfaceAlt; selection-background-color:$themeSecondary; selection-color:$onAccent; }
[role="cataloguePage"] QTableView:focus { border:1px solid $themeSecondary; }
[role="cataloguePage"] QTableView:!focus { selection-background-color:$selectionInactive; selection-color:$text; }
[role="cataloguePage"] QHeaderView::section { background:$headerSoft; border:none; border-bottom:1px solid $borderInput; padding:4px 6px; font-weight:bold; color:$textLabel; }
[role="cataloguePage"] QLineEdit { border:1px solid $borderStrong; border-radius:3px; padding:4px 6px; background:$fieldCream; }
[role="cataloguePage"] QLineEdit:focus { border-color:$themeSecondary; }
[role="cataloguePage"] QWidget[role="sideMenu"] { background:$surfaceMuted; border-right:1px solid $borderSoft; }
[role="cataloguePage"] QPushButton[role="menu"] { text-align:left; padding:9px 14px; border:none; background:transparent; color:$textLabel; }
[role="cataloguePage"] QPushButton[role="menu"]:hover { background:$hoverMuted; }
[role="cataloguePage"] QPushButton[role="menu"]:checked { background:$themeSecondary; color:$onAccent; font-weight:bold; }
[role="cataloguePage"] QTabWidget::pane { border:none; }
[role="cataloguePage"] QTabBar::tab { padding:7px 16px; background:$headerSoft; border:1px solid $borderSoft; border-bottom:none; margin-right:2px; }
[role="cataloguePage"] QTabBar::tab:selected { background:$surface; font-weight:bold; color:$themePrimary; }

[role="editor"], [role="catalogueEditor"] { background:$surface; border:1px solid $themePrimary; }
[role="editor"] QLabel[role="fieldLabel"], [role="catalogueEditor"] QLabel[role="fieldLabel"] { color:$textLabel; }
[role="editor"] QLineEdit, [role="catalogueEditor"] QLineEdit { border:1px solid $borderDark; border-radius:3px; padding:5px 6px; font-size:11pt; }
[role="editor"] QLineEdit:focus, [role="catalogueEditor"] QLineEdit:focus { border:1px solid $themeSecondary; }
[role="editor"] QPushButton[role] { border-radius:3px; padding:7px 16px; }
[role="catalogueEditor"] QPushButton[role] { border-radius:3px; padding:7px 18px; }
[role="editor"] QPushButton[role="primary"], [role="catalogueEditor"] QPushButton[role="primary"] { background:$themePrimary; color:$onAccent; border:1px solid $themePrimary; font-weight:bold; }
[role="editor"] QPushButton[role="primary"]:hover { background:$themeSecondary; }
[role="editor"] QPushButton[role="primary"]:focus, [role="catalogueEditor"] QPushButton[role="primary"]:focus { border:1px solid $accentDark; }
[role="editor"] QPushButton[role="secondary"], [role="catalogueEditor"] QPushButton[role="secondary"] { background:$button; color:$text; border:1px solid $borderDark; }
[role="editor"] QPushButton[role="secondary"]:hover { background:$accentSoft; }
[role="editor"] QPushButton[role="secondary"]:focus, [role="catalogueEditor"] QPushButton[role="secondary"]:focus { border:1px solid $themeSecondary; }
[role="editor"] QPushButton[role="danger"] { background:$button; color:$dangerText; border:1px solid $dangerBorderSoft; }
[role="editor"] QPushButton[role="danger"]:hover { background:$dangerSoft; }
[role="editor"] QPushButton[role="danger"]:focus { border:1px solid $danger; }
[role="editor"] QFrame[role="clientPanel"] { background:$surfaceAlt; border:1px solid $border; border-radius:4px; }
[role="editor"] QLabel[role="clientName"] { font-size:14pt; font-weight:bold; color:$text; }
[role="editor"] QLabel[role="caption"] { color:$textCaption; }
[role="editor"] QLabel[role="photo"] { background:$surface; border:1px solid $borderInput; }
[role="editor"] QLabel[role="total"] { font-size:12pt; font-weight:bold; color:$text; padding:6px 8px; background:$header; }

[role="workshop"] QLabel[role="caption"], [role="machineWindow"] QLabel[role="caption"] { color:$textMuted; font-size:8pt; font-weight:bold; }
[role="workshop"] QLabel[role="value"], [role="machineWindow"] QLabel[role="value"] { color:$text; font-size:10pt; }
[role="workshop"] QFrame[role="panel"], [role="machineWindow"] QFrame[role="panel"] { background:$surface; border:1px solid $borderSoft; border-radius:4px; }
[role="workshop"] QFrame[role="panel"] QLabel, [role="machineWindow"] QFrame[role="panel"] QLabel { border:none; background:transparent; }
[role="workshop"] QLabel[role="title"], [role="machineWindow"] QLabel[role="title"] { color:$themePrimary; font-size:10pt; font-weight:bold; }
[role="workshop"] QTableView, [role="machineWindow"] QTableView { gridline-color:$gridLine; selection-background-color:$themeSecondary; selection-color:$onAccent; alternate-background-color:$surfaceAlt; }
[role="workshop"] QHeaderView::section, [role="machineWindow"] QHeaderView::section { background:$header; color:$text; border:none; border-right:1px solid $borderSoft; padding:4px 6px; font-weight:bold; }
[role="workshop"] QListView[role="cards"] { background:$window; border:none; }
[role="workshop"] QFrame[role="tile"] { background:$surface; border:1px solid $borderSoft; border-radius:4px; }
[role="workshop"] QFrame[role="tile"] QLabel { border:none; }
[role="workshop"] QLabel[role="count"] { font-size:18pt; font-weight:bold; color:$themePrimary; }
[role="workshop"] QLabel[role="badge"] { background:$alert; color:$onAccent; border-radius:9px; padding:1px 7px; font-weight:bold; }
[role="workshopBar"] QPushButton:checked { background:$themeSecondary; color:$onAccent; border-color:$themeSecondary; }
[role="workshopBar"] QToolButton { padding:5px 24px 5px 12px; border:1px solid $borderInput; border-radius:3px; background:$surface; }
[role="workshopBar"] QToolButton:hover { background:$header; }
[role="workshopBar"] QLabel[role="count"] { font-weight:bold; color:$themePrimary; padding:0 10px; }
[role="machineWindow"] { background:$window; }
[role="machineWindow"] QFrame[role="warning"] { background:$warningSoft; border:1px solid $warningBorder; border-radius:3px; }
[role="machineWindow"] QLabel[role="warning"] { color:$warningText; font-weight:bold; }
[role="machineWindow"] QPushButton[role="confirmMark"] { padding:5px 0; color:$success; font-weight:bold; }
[role="machineWindow"] QPushButton[role="cancelMark"] { padding:5px 0; color:$dangerStrong; font-weight:bold; }
[role="machineWindow"] QPushButton[role="confirmMark"]:disabled, [role="machineWindow"] QPushButton[role="cancelMark"]:disabled { color:$textDisabled; }
[role="machineWindow"] QLabel[role="total"] { font-weight:bold; color:$themePrimary; }
QLabel[role="placeholderText"] { color:$textPlaceholder; font-style:italic; }
QLabel[role="placeholderPanel"] { color:$textPlaceholder; font-style:italic; background:$surface; }

[role="reportsPage"] QLabel[role="pageTitle"] { font-size:15pt; font-weight:bold; color:$text; }
[role="reportsPage"] QFrame[card="true"] { background:$surface; border:1px solid $borderSoft; border-radius:4px; }
[role="reportsPage"] QFrame[card="true"] QLabel { border:none; }
[role="reportsPage"] QLabel[role="sectionTitle"] { font-weight:bold; color:$themePrimary; letter-spacing:1px; }
[role="reportsPage"] QLabel[role="hint"] { color:$textMuted; }
[role="reportsPage"] QLabel[role="alert"] { color:$dangerText; }
[role="reportsPage"] QComboBox { padding:5px 8px; border:1px solid $borderInput; border-radius:3px; background:$surface; min-width:320px; }
[role="reportsPage"] QPushButton { padding:6px 14px; border:1px solid $borderStrong; border-radius:3px; background:$button; color:$text; }
[role="reportsPage"] QPushButton:hover { background:$accentSoftHover; border-color:$themeSecondary; }

[role="preview"] { background:$window; border:1px solid $themePrimary; }
[role="preview"] QWidget[role="toolBar"] { background:$surface; border-bottom:1px solid $borderSoft; }
[role="preview"] QPushButton { padding:6px 14px; border:1px solid $borderInput; border-radius:3px; background:$surface; }
[role="preview"] QPushButton:hover { background:$accentSoft; }
[role="preview"] QPushButton[role="primary"] { background:$themePrimary; color:$onAccent; border:none; font-weight:bold; }
[role="preview"] QPushButton[role="primary"]:hover { background:$themeSecondary; }
[role="preview"] QToolButton { padding:2px 9px; font-size:14pt; border-radius:3px; }
[role="preview"] QToolButton:hover { background:$accentSoft; }
[role="preview"] QComboBox, [role="preview"] QSpinBox, [role="preview"] QLineEdit { padding:4px 6px; border:1px solid $borderInput; border-radius:3px; background:$surface; }
[role="preview"] QLabel[role="hint"] { color:$textMuted; }

[role="backupPage"] QLabel[role="sectionTitle"] { font-weight:bold; color:$themePrimary; letter-spacing:1px; }
[role="backupPage"] QLabel[role="hint"] { color:$textMuted; }
[role="backupPage"] QPushButton[role="danger"] { background:$dangerSoft; color:$dangerText; border:1px solid $dangerBorderSoft; }
[role="backupPage"] QPushButton[role="danger"]:hover { background:$dangerSoftHover; }

[role="lookup"] { background:$surface; border:1px solid $themeSecondary; }
[role="lookup"] QLineEdit { padding:5px; border:1px solid $borderInput; }
[role="lookup"] QListWidget { border:none; font-size:10pt; }
[role="lookup"] QListWidget::item { padding:4px; }
[role="lookup"] QListWidget::item:selected { background:$themeSecondary; color:$onAccent; }
)";

// The kit's pieces, inside any window. A piece on a single widget (the text over an empty
// list, a search box's result) names one ancestor more than a look's rules for every label or
// field of a window (`QDialog[role="machineLine"] QLabel`), so that it wins over them.
const char *const kPieces = R"(
QAbstractItemView QLabel[role="emptyText"] { color:$textEmpty; }
QTableView[role="list"] { border:1px solid $borderInput; background:$surface; alternate-background-color:$surfaceAlt; selection-background-color:$themeSecondary; selection-color:$onAccent; }
QTableView[role="list"] QHeaderView::section { background:$header; border:none; border-bottom:1px solid $borderInput; padding:5px; font-weight:bold; }
QWidget QLabel[role="gridFooter"] { background:$header; padding:4px 8px; color:$text; }
QWidget QLineEdit[result="found"] { background:$found; }
QWidget QLineEdit[result="notFound"] { background:$notFound; }
QFrame[role="resultBanner"] { border-radius:3px; }
QFrame[role="resultBanner"][result="found"] { background:$found; }
QFrame[role="resultBanner"][result="notFound"] { background:$notFound; }
[role="resultBanner"] QLabel { font-weight:bold; color:$text; }
[role="resultBanner"][boldText="false"] QLabel { font-weight:normal; }
[role="resultBanner"] QToolButton, [role="resultBanner"] QPushButton { padding:2px 6px; border:none; background:transparent; font-weight:bold; color:$text; }
[role="voucherHead"] QFrame#VoucherPanel { background:$surface; border:1px solid $borderSoft; border-radius:4px; }
[role="voucherHead"] QLabel#lbl_Bon { color:$textHint; font-weight:bold; }
[role="voucherHead"] QLabel[role="caption"] { color:$textHint; }
[role="voucherHead"] QLabel[role="voucherNumber"] { color:$themePrimary; font-size:20pt; font-weight:bold; }
[role="voucherHead"] QLabel#Client { font-size:12pt; font-weight:bold; color:$text; }
[role="voucherHead"] QLabel#Client[found="false"] { color:$dangerStrong; }
[role="voucherHead"] QLabel#img_Client { background:$header; border-radius:4px; }
[role="voucherHead"] QDateEdit { padding:5px; border:1px solid $borderInput; border-radius:3px; background:$surface; }
[role="voucherHead"] QFrame#SmoothP1 { background:$surface; border:1px solid $borderSoft; border-radius:4px; }
[role="voucherHead"] QFrame#SmoothP1[chosen="false"] { border:2px solid $dangerStrong; }
QFrame[role="titleBar"] { background:$themePrimary; }
[role="titleBar"] QLabel { color:$onAccent; font-size:11pt; font-weight:bold; }
[role="titleBar"] QPushButton { color:$onAccent; background:transparent; border:none; font-weight:bold; font-size:11pt; padding:2px 10px; min-width:0; }
[role="titleBar"] QPushButton:hover { background:$closeHover; }
QWidget[frameless="true"] { border:1px solid $themePrimary; }
QDialog#As_MSG { background:$messageBackground; border:1px solid $messageBorder; }
#As_MSG QLabel { color:$onAccent; font-size:11pt; }
#As_MSG QLabel#MsgTitle { color:$themeSecondary; font-weight:bold; }
#As_MSG QPushButton { color:$onAccent; background:transparent; border:1px solid $onAccent; padding:6px 28px; border-radius:3px; }
#As_MSG QPushButton:focus { background:$themeSecondary; }
QDialog#asConfirmation { background:$surface; border:1px solid $borderDarker; border-radius:6px; }
#asConfirmation QLabel#ConfTitle { font-weight:bold; color:$themePrimary; font-size:11.5pt; }
#asConfirmation QLabel#ConfText { font-size:11pt; color:$text; }
#asConfirmation QLabel#ConfObject { color:$textMuted; font-weight:600; }
#asConfirmation QPushButton { padding:7px 22px; min-width:70px; }
#asConfirmation QPushButton[first="true"] { background:$themePrimary; color:$onAccent; border:1px solid $themePrimary; font-weight:600; }
#asConfirmation QPushButton#btn_ConfClose { border:none; background:transparent; font-weight:bold; color:$textMuted; min-width:0; padding:4px 8px; }
#asConfirmation QPushButton#btn_ConfClose:hover { color:$danger; }
QWidget QLabel[verdict="valid"] { color:$success; font-weight:bold; }
QWidget QLabel[verdict="invalid"] { color:$danger; font-weight:bold; }
QWidget QLabel[role="caption"] { color:$textCaption; }
#ShowValid QLabel { color:$onAccent; font-size:14pt; font-weight:bold; }
QWidget#P_ThemeColor { background:$surface; border-left:1px solid $borderStrong; }
QLabel#ThemeTitle { font-size:12pt; font-weight:600; color:$themePrimary; }
QListWidget#ThemeList { border:1px solid $border; border-radius:4px; background:$surface; outline:0; }
QListWidget#ThemeList::item { padding:5px 4px; color:$text; }
QListWidget#ThemeList::item:selected { background:$accentSoft; color:$text; border-left:3px solid $themePrimary; }
QPushButton#btn_AddTheme { padding:4px 8px; }
QToolButton[role="header"][open="true"] { background:$themeSecondary; }
#ShowValid QLabel#ValidCounter { font-size:9pt; }
)";

// The home tiles (`tile` names their palette colour), a little darker under the mouse.
QString tileRules(const Palette &palette) {
    // Collects three rules for each of the ten tile names below, thirty in all, with colours
    // already written out as "#rrggbb", so applicationStyleSheet adds this text as it is, without
    // fillColours. These selectors name only a type and attributes, specificity (0,2,1) or (0,3,1)
    // with the hover. The modern menu's general rule `QWidget#HomeTiles[menuStyle="modern"]
    // QToolButton[role="tile"]` names an id, (1,2,2), so with that menu its light background and
    // its hover win over the tile's colour and darker hover. The strip rule here also names the
    // id, (1,3,2), and so overrides that rule's left border.
    QString rules;
    // Each name is both the key of the tile's colour in the palette and the value a tile button
    // carries in its `tile` property. A button whose `tile` value is missing from this list keeps
    // only the general `QToolButton[role="tile"]` rule, which sets no background. Adding a home
    // tile therefore takes its name here and a palette colour of the same name.
    for (const char *tile : {"tileNewReception", "tileReceptions", "tileExits", "tileNewExit", "tileClients", "tileWorkshop",
                             "tileNewClient", "tileExpenses", "tileStats", "tileSettings"}) {
        // The palette's text is parsed into a QColor, unlike the plain text substitution of
        // fillColours, because the hover rule needs a shade computed from it. darker(112) divides
        // the colour's HSV value by 1.12, so a tile whose value is 224 hovers at 200. name()
        // writes "#rrggbb", so any alpha in the palette's colour does not reach these rules. The
        // three-argument arg() fills %1, %2 and %3 in one pass, and each placeholder is filled
        // wherever it appears; %1 and %2 appear several times in the template.
        const QColor colour(palette.value(QString::fromLatin1(tile)));
        // Coloured menu: the tile in its colour; modern menu: a light tile with a strip of it.
        rules += QStringLiteral("QToolButton[role=\"tile\"][tile=\"%1\"] { background:%2; }\n"
                                "QToolButton[role=\"tile\"][tile=\"%1\"]:hover { background:%3; }\n"
                                "QWidget#HomeTiles[menuStyle=\"modern\"] QToolButton[role=\"tile\"][tile=\"%1\"] "
                                "{ border-left:6px solid %2; }\n")
                     .arg(QLatin1String(tile), colour.name(), colour.darker(112).name());
    }
    // This text goes between the general rules and the page looks. No rule in the looks or the
    // pieces selects on the `tile` property, so what decides among these rules is the specificity
    // worked out above, not their position.
    return rules;
}

// A machine state shown as text (a state label, the task counters): in the state's colour.
QString stateRules(const Palette &palette) {
    // One rule per machine state and one more for -1, each colouring a label whose `machineState`
    // property holds that number, inside a workshop page or a machine window; the colours come
    // from stateColor with this palette.
    QString rules;
    // Whatever machines::states() returns is held in this local list, which the next line extends;
    // only this function's list gets the extra entry.
    QList<int> states = machines::states();
    // With its own rule and stateColor(palette, -1), a label whose state is not known, set to -1,
    // is still coloured and made bold by these rules.
    states << -1; // no state known
    // The number becomes the attribute's text through arg(e): state 3 gives
    // `QLabel[machineState="3"]`, and Qt compares that text with the property converted to a
    // string, so an int property holding 3 matches. Each selector names QWidget before the role
    // and QLabel after it, specificity (0,2,2). That is above the looks' `[role="workshop"]
    // QLabel[role="caption"]` (0,2,1) and the pieces' `QWidget QLabel[role="caption"]` (0,1,2), so
    // a caption label carrying a state takes the state's colour, even though the pieces come
    // later, and keeps the caption's font size. The chained arg() calls fill %1 first, then %2
    // with "#rrggbb".
    for (int e : states)
        rules += QStringLiteral("QWidget[role=\"workshop\"] QLabel[machineState=\"%1\"], "
                                "QWidget[role=\"machineWindow\"] QLabel[machineState=\"%1\"] "
                                "{ color:%2; font-weight:bold; }\n")
                     .arg(e)
                     .arg(stateColor(palette, e).name());
    // Like the tile rules, this text carries literal colours and joins the sheet without
    // fillColours.
    return rules;
}

} // namespace

// Built again on every palette change: setApplicationSheet calls it and compares the result with
// the application's current sheet, skipping the costly reset and re-polish when the text is the
// same. Its parts go in a fixed order: general rules, tile rules, page looks, state rules, kit
// pieces. At equal specificity a later rule wins, so moving a part changes which colour some
// widgets get; the page looks, for example, refine the general button rules because they follow
// them.
QString applicationStyleSheet(const Palette &palette) {
    // The raw UTF-8 strings are converted to QString on the first call only, since function-local
    // statics are initialised once; the `$name` colours in them are filled on every call, because
    // the palette may differ from one call to the next.
    static const QString general = QString::fromUtf8(kGeneral);
    // The looks of pages and windows, refining the general rules inside a widget whose `role`
    // property names the page or window kind.
    static const QString looks = QString::fromUtf8(kLooks);
    // The kit's pieces, placed last of the filled parts so they win over the looks of the windows
    // they sit in at equal specificity.
    static const QString pieces = QString::fromUtf8(kPieces);
    // fillColours replaces each `$name` (letters and digits after the dollar) with the palette's
    // colour of that name, and leaves a `$name` the palette has no colour for as it stands, so it
    // reaches Qt unfilled. A nine-character colour such as "#80FFFFFF" is written as
    // "rgba(255,255,255,128)", the form these sheets read for a translucent colour, and a
    // seven-character one is written unchanged. The tile and state parts skip this step because
    // their colours are already written out.
    return fillColours(general, palette) + tileRules(palette) + fillColours(looks, palette) + stateRules(palette) +
           fillColours(pieces, palette);
}

} // namespace zud::ui
