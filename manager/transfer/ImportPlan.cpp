/*
 * Counts plan rows of one status, and collects the new and changed rows, with their record and
 * Before and After bytes, into one ArticleBatch.
 */
#include "transfer/ImportPlan.h"

std::size_t ChangePlan::Count(PlanStatus status) const {
    std::size_t count = 0;
    for (const PlanRow& row : Rows)
        count += row.Status == status;
    return count;
}

ArticleBatch ChangePlan::Batch() const {
    ArticleBatch batch;
    batch.What = What;
    for (const PlanRow& row : Rows)
        if (row.Status == PlanStatus::New || row.Status == PlanStatus::Changed)
            batch.Rows.push_back({row.Record, row.Before, row.After});
    return batch;
}
