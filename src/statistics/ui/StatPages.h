#pragma once
// The six pages of the statistics screen. Each recomputes itself with compute(): when its
// tile opens it, on "Actualiser" and on its choices.
#include "shell/ui/AppContext.h"
#include "statistics/Csv.h"
#include "statistics/Statistics.h"

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QChartView;
class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QVBoxLayout;

namespace zud::statistics::ui {

class Background;

// The period choices of a page: "Aujourd'hui", "Hier" (when `withDays`), "TOUS" (the
// default), "PAR DATE :" or "PAR DATE" with its two dates ("à :"), enabled only for it.
class PeriodChoice : public QWidget {
    Q_OBJECT
public:
    PeriodChoice(bool withDays, const QString &byDateText, QWidget *parent = nullptr);
    // The days chosen, today being `today`.
    std::optional<DateRange> range(const QDate &today) const;
    // The days chosen as printed: "TOUS", "Aujourd'hui (17/12/2026)", "Du 01/11/2026 au 30/11/2026".
    QString text(const QDate &today) const;
    void choose(Period p);
    void setDates(const QDate &from, const QDate &to);
signals:
    void changed();

private:
    QButtonGroup *group_;
    QDateEdit *from_, *to_;
};

class StatPage : public QWidget {
    Q_OBJECT
public:
    StatPage(zud::ui::AppContext &ctx, const QString &objectName, QWidget *parent);
    virtual void compute() = 0;
    // Whether a computation is running.
    bool busy() const;
    Background &background() { return *background_; }
signals:
    // The page shows a new result.
    void computed();

protected:
    QVBoxLayout *body() const { return body_; }
    QPushButton *refreshButton(const QString &objectName);
    // "Exporter (CSV)" of the table `table()` gives; "Enregistrer l'image (PNG)" of `chart`.
    QPushButton *csvButton(const QString &objectName, std::function<CsvTable()> table);
    QPushButton *pngButton(const QString &objectName, QChartView *chart);
    // "Imprimer..." (btn_Print_<suffix>) and "Enregistrer en PDF" (btn_PDF_<suffix>) of the
    // page's `printed()` table, added to `row`; disabled without the printing subsystem.
    void addPrintButtons(QHBoxLayout *row, const QString &suffix);

public:
    // What the page shows, as it is printed: its grid (or figures), its period and totals.
    virtual shell::PrintedTable printed() const = 0;

protected:
    zud::ui::AppContext &ctx_;

private:
    QVBoxLayout *body_;
    QProgressBar *progress_;
    Background *background_;
};

class JournalPage : public StatPage {
    Q_OBJECT
public:
    explicit JournalPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    void compute() override;
    shell::PrintedTable printed() const override;
    PeriodChoice *period() const { return period_; }
    QTableWidget *grid() const { return grid_; }
    const Journal &journal() const { return journal_; }

private:
    void show(const Journal &j);
    QString periodText_;
    CsvTable table() const;
    PeriodChoice *period_;
    QCheckBox *costs_;
    QTableWidget *grid_;
    QLabel *totalRecette_, *totalMontant_;
    Journal journal_;
};

class ChiffresPage : public StatPage {
    Q_OBJECT
public:
    explicit ChiffresPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    void compute() override;
    shell::PrintedTable printed() const override;

private:
    void show();
    QLabel *value(const QString &objectName) const;
    QCheckBox *costs_;
    Figures figures_;
};

class MachinesPage : public StatPage {
    Q_OBJECT
public:
    explicit MachinesPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    void compute() override;
    shell::PrintedTable printed() const override;
    PeriodChoice *period() const { return period_; }
    const std::vector<StateCount> &counts() const { return counts_; }

private:
    QString periodText_;
    void show(const std::vector<StateCount> &counts);
    PeriodChoice *period_;
    QChartView *chart_;
    std::vector<StateCount> counts_;
};

// "ÉTAT DES CLIENTS" (a bar chart) and "REPARATEURS \ MACHINES" (a pie chart), each with its
// grid.
class CountsPage : public StatPage {
    Q_OBJECT
public:
    enum Kind { ByClient, ByRepairer };
    CountsPage(Kind kind, zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    void compute() override;
    shell::PrintedTable printed() const override;
    QTableWidget *grid() const { return grid_; }

private:
    void show(const std::vector<NamedCount> &counts);
    QString nameOf(const NamedCount &c) const;
    CsvTable table() const;
    Kind kind_;
    QChartView *chart_;
    QTableWidget *grid_;
    QLabel *footer_;
    std::vector<NamedCount> counts_;
};

class RentabilitePage : public StatPage {
    Q_OBJECT
public:
    explicit RentabilitePage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    void compute() override;
    shell::PrintedTable printed() const override;
    PeriodChoice *period() const { return period_; }
    QTreeWidget *tree() const { return tree_; }

private:
    QString periodText_;
    void show(const Profitability &p);
    CsvTable table() const;
    PeriodChoice *period_;
    QTreeWidget *tree_;
    QLabel *empty_, *footer_;
    Profitability result_;
};

} // namespace zud::statistics::ui
