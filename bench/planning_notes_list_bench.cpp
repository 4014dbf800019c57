// The tasks and notes pages' lists over a large store: what opening them
// costs as whole records (the list query's records into a model, then every
// card's height as the view lays the rows out), against rows built on demand
// (the ids and change times, each card's height then building its record),
// and the least on-demand rows could cost (the ids alone; for notes, the
// stored text read fields-only and laid out for the heights).
// 50,000 tasks of the structure (plus 2,000 deleted and 2,000 of another
// structure), each with its assignee, client and two item lines; 5,000 notes
// of a few lines each (every card lays its text out as a document).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTextDocument>
#include <memory>
#include <string>
#include <vector>

#include "core/list/record_rows.h"
#include "core/service_locator.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/session_state.h"
#include "domain/store/local_database.h"
#include "domain/store/notes_schema.h"
#include "domain/store/tache_schema.h"
#include "infrastructure/session/session_state_view.h"
#include "platform/network/switchable_connectivity_probe.h"
#include "platform/objectdb/object_db.h"
#include "presentation/gestion_taches/controllers/tache_controller.h"
#include "presentation/gestion_taches/gestion_taches_page_rows.h"
#include "presentation/main/page_rows_table.h"
#include "presentation/gestion_notes/widgets/notes_card.h"
#include "presentation/gestion_taches/widgets/tache_card.h"
#include "support/run_task.h"
#include "local_store.h"

namespace {

using namespace zelvora;

constexpr int kTasks = 50'000;
constexpr int kNotes = 5'000;
constexpr std::int64_t kPlanStructure = 1'712'345'000'000;

struct PlanningGround {
  PlanningGround() {
    db = bench::openLocalStore(dir.path().toStdString(), 2048);
    static const char* names[] = {"Awa", "Binta", "Carine", "Dany", "Eto", "Fadi", "Gael"};
    std::vector<Tache> tasks;
    for (int i = 0; i < kTasks + 4'000; ++i) {
      Tache t;
      t.id = 1'700'000'000'000 + i;
      t.apiObjetId = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
      t.structureId = i < kTasks + 2'000 ? kPlanStructure : kPlanStructure + 1;
      t.label = "Intervention chantier " + std::to_string(i);
      t.reference = "R" + std::to_string(100'000 + i);
      if (i % 3 != 0) t.description = "Pose et reglage, prevoir l'echelle";
      t.tacheStatus = TacheStatus::A_VENIR;
      t.employeAccountId = 100 + i % 20;
      auto assignee = std::make_shared<UserAccountEmbedded>();
      assignee->id = 100 + i % 20;
      assignee->firstName = std::string(names[i % 7]);
      assignee->color = "#3366CC";
      t.employeAccount = assignee;
      if (i % 2 == 0) {
        auto client = std::make_shared<ClientEmbedded>();
        client->id = 5'000 + i % 900;
        client->nomComplet = std::string(names[i % 5]) + " Sow";
        t.clientId = client->id;
        t.client = client;
      }
      auto lines = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
      for (const char* item : {"Cable 2.5", "Disjoncteur"}) {
        auto line = std::make_shared<EquipementEmbedded>();
        line->name = item;
        lines->push_back(line);
      }
      t.equipements = std::move(lines);
      t.startAt = DateTime::utc(2026, 1, 1).addSeconds(3'600LL * (i % 8'000));
      t.endAt = t.startAt->addSeconds(7'200);
      t.createAt = DateTime::utc(2025, 1, 1).addSeconds(i);
      t.updateAt = DateTime::utc(2025, 1, 1).addSeconds((i * 7919) % kTasks);
      if (i >= kTasks && i < kTasks + 2'000) t.deleteAt = t.updateAt;
      tasks.push_back(std::move(t));
    }
    db->collection<Tache>().putAll(tasks);
    std::vector<Notes> notes;
    for (int i = 0; i < kNotes; ++i) {
      Notes n;
      n.id = 1'800'000'000'000 + i;
      n.structureId = kPlanStructure;
      n.userAccountId = 100;
      n.note = R"([{"insert":"Courses du )" + std::to_string(i) +
               R"(: riz, huile, savon\nRappeler le client "},{"insert":"Ndiaye","attributes":{"bold":true}},{"insert":" pour la livraison de la semaine prochaine\nVerifier la caisse\n"}])";
      n.createAt = DateTime::utc(2025, 1, 1).addSeconds(i);
      n.updateAt = DateTime::utc(2025, 1, 1).addSeconds((i * 7919) % kNotes);
      notes.push_back(std::move(n));
    }
    db->collection<Notes>().putAll(notes);

    // The page's controller reads through the registered store, offline, as
    // a manager of the structure (who sees every task).
    ServiceLocator& locator = ServiceLocator::instance();
    locator.put(db);
    locator.put(std::make_shared<QSettings>(dir.filePath(QStringLiteral("prefs.ini")),
                                            QSettings::IniFormat));
    locator.put<ConnectivityProbe>(std::make_shared<SwitchableConnectivityProbe>(false));
    locator.put(std::make_shared<IdGenerator>(dir.filePath(QStringLiteral("ids.ini"))));
    const std::shared_ptr<SessionState> state = SessionState::shared();
    state->updateUsersSessionInfo(
        UserAccount{.id = 100, .structureId = kPlanStructure, .role = UserRole::MANAGER});
    state->updateSessionStructureInfo(Structure{.id = kPlanStructure});
    locator.put<SessionView>(std::make_shared<SessionStateView>(state));
    installPageRows(gestionTachesPageRows());
  }

  TacheQuery taskQuery() const {
    return taches(*db).deleteAtIsNull().structureIdEqualTo(kPlanStructure).sortByUpdateAtDesc();
  }
  NotesQuery noteQuery() const {
    return zelvora::notes(*db).deleteAtIsNull().structureIdEqualTo(kPlanStructure)
        .sortByUpdateAtDesc();
  }

  QTemporaryDir dir;
  std::shared_ptr<objectdb::ObjectDb> db;
};

PlanningGround& planningGround() {
  static PlanningGround g;
  return g;
}

QStyleOptionViewItem cardOption() {
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 420, 100);
  return option;
}

// Every row's card height, as the view's layout asks for them.
template <class Card>
int layOutRows(const Card& card, RecordListModel& model) {
  const QStyleOptionViewItem option = cardOption();
  int total = 0;
  for (int row = 0; row < model.rowCount(); ++row) {
    total += card.sizeHint(option, model.index(row, 0)).height();
  }
  return total;
}

// 0: whole records and heights; 1: rows on demand, heights building records;
// 2: the ids and change times alone; 3: the whole records alone.
void BM_OpenTasks(benchmark::State& state) {
  PlanningGround& g = planningGround();
  TacheCard card({}, "/plannings");
  for (auto _ : state) {
    std::unique_ptr<RecordListModel> model{makeRecordListModel<Tache>(nullptr)};
    const int way = static_cast<int>(state.range(0));
    if (way == 0 || way == 3) {
      model->setRecords(g.taskQuery().findAll());
    } else {
      model->setRows(g.taskQuery().findRows(g.db));
    }
    if (way < 2) benchmark::DoNotOptimize(layOutRows(card, *model));
    state.counters["rows"] = model->rowCount();
    state.PauseTiming();
    model.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenTasks)
    ->DenseRange(0, 3)
    ->ArgName("way")
    ->Unit(benchmark::kMillisecond);

// The tasks page's load as the controller does it: the list query's records,
// one calendar resource per task, the shown list, the ten days' strip.
void BM_LoadTasksController(benchmark::State& state) {
  planningGround();
  auto controller = std::make_shared<TacheController>(std::make_shared<TacheServices>());
  for (auto _ : state) {
    test::runTask(controller->getAllTache(), std::chrono::minutes(2));
    benchmark::DoNotOptimize(controller->listTacheDisplay.size());
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["tasks"] = static_cast<double>(controller->listTache.size());
}
BENCHMARK(BM_LoadTasksController)->Unit(benchmark::kMillisecond);

// 0: whole records and the cards' heights (each text laid out); 1: rows on
// demand with the stored texts read fields-only and laid out for the
// heights; 2: the whole records alone; 3: the ids alone.
void BM_OpenNotes(benchmark::State& state) {
  PlanningGround& g = planningGround();
  for (auto _ : state) {
    std::unique_ptr<RecordListModel> model{makeRecordListModel<Notes>(nullptr)};
    auto card = std::make_unique<NotesCard>(NotesCard::Callback{}, NotesCard::Callback{});
    const int way = static_cast<int>(state.range(0));
    if (way == 0 || way == 2) {
      model->setRecords(g.noteQuery().findAll());
      if (way == 0) benchmark::DoNotOptimize(layOutRows(*card, *model));
    } else {
      ListRows<Notes> rows = g.noteQuery().findRows(g.db);
      if (way == 1) {
        double height = 0;
        rows.texts({"note"}, [&](std::int64_t, std::span<const std::optional<std::string_view>> t) {
          const auto doc = NotesCard::documentOf(t[0] ? std::string(*t[0]) : std::string());
          doc->setTextWidth(380);
          height += doc->size().height();
        });
        benchmark::DoNotOptimize(height);
      }
      model->setRows(std::move(rows));
    }
    state.counters["rows"] = model->rowCount();
    state.PauseTiming();
    model.reset();
    card.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenNotes)
    ->DenseRange(0, 3)
    ->ArgName("way")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
