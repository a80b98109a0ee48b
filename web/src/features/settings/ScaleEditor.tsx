// The grading-scale group of General: the preset selector and the table of letters, read-only for a
// preset and editable for the student's own scale.
import { X } from "lucide-react";
import { useEffect, useState } from "react";
import { activeScale, type GradesSettings, type ScaleRowInput } from "../../engines/grading/scales";
import { Button, IconButton, Input, NumberInput, Select } from "../../ui";
import { Group, Row, useSettingsSection } from "./parts";
import {
  addGradeRow,
  canRemoveRow,
  chooseScale,
  CUSTOM_SCALE,
  customRows,
  editGradeRow,
  LETTER_MAX_LENGTH,
  removeGradeRow,
  rowLabels,
  SCALE_CHOICES,
  scaleChoice,
  scaleEdit,
  sortGradeRows,
  topPointsHint,
} from "./scaleEditor";

export function ScaleGroup() {
  const [stored, update] = useSettingsSection("grades");
  const grades = stored as unknown as GradesSettings;
  const choice = scaleChoice(grades);
  // The rows being typed; null shows the stored scale. A custom scale that is not valid lives only here.
  const [draft, setDraft] = useState<ScaleRowInput[] | null>(null);
  useEffect(() => setDraft(null), [choice]);

  const rows = choice === CUSTOM_SCALE ? (draft ?? customRows(grades)) : activeScale(grades);
  const edit = choice === CUSTOM_SCALE ? scaleEdit(rows) : null;

  const change = (next: ScaleRowInput[]) => {
    setDraft(next);
    const result = scaleEdit(next);
    if (result.save) void update(result.save as unknown as typeof stored);
  };

  return (
    <Group
      title="Grading scale"
      description="How percentages turn into letter grades and GPA. Schools differ, so pick the one closest to yours or make your own."
    >
      <Row label="Scale" hint={topPointsHint(grades)}>
        <Select
          aria-label="Grading scale"
          style={{ width: 170 }}
          value={choice}
          onChange={(e) => void update(chooseScale(grades, e.target.value) as unknown as typeof stored)}
        >
          {SCALE_CHOICES.map((c) => (
            <option key={c.value} value={c.value}>
              {c.label}
            </option>
          ))}
        </Select>
      </Row>
      <div className="scale-table-wrap">
        <table className="scale-table">
          <thead>
            <tr>
              <th scope="col">Letter</th>
              <th scope="col">From</th>
              <th scope="col">Grade points</th>
              {choice === CUSTOM_SCALE && <th scope="col" aria-label="Remove" />}
            </tr>
          </thead>
          <tbody>
            {choice === CUSTOM_SCALE
              ? rows.map((row, i) => {
                  const labels = rowLabels(row.letter);
                  return (
                    <tr key={i}>
                      <td>
                        <Input
                          aria-label={labels.letter}
                          maxLength={LETTER_MAX_LENGTH}
                          value={row.letter ?? ""}
                          onChange={(e) => change(editGradeRow(rows, i, { letter: e.target.value }))}
                        />
                      </td>
                      <td>
                        <NumberInput
                          aria-label={labels.min}
                          min={0}
                          max={100}
                          value={row.min ?? null}
                          onChange={(v) => change(editGradeRow(rows, i, { min: v }))}
                        />
                      </td>
                      <td>
                        <NumberInput
                          aria-label={labels.points}
                          min={0}
                          value={row.points ?? null}
                          onChange={(v) => change(editGradeRow(rows, i, { points: v }))}
                        />
                      </td>
                      <td>
                        <IconButton label={labels.remove} size="sm" disabled={!canRemoveRow(rows)} onClick={() => change(removeGradeRow(rows, i))}>
                          <X size={14} />
                        </IconButton>
                      </td>
                    </tr>
                  );
                })
              : rows.map((row) => (
                  <tr key={row.min}>
                    <td>
                      <strong>{row.letter}</strong>
                    </td>
                    <td>{row.min}%</td>
                    <td>{row.points}</td>
                  </tr>
                ))}
          </tbody>
        </table>
        {choice === CUSTOM_SCALE && (
          <>
            {edit?.message && (
              <p className="scale-error" role="alert">
                {edit.message}
              </p>
            )}
            <div className="hstack gap-8">
              <Button size="sm" onClick={() => change(addGradeRow(rows))}>
                Add grade
              </Button>
              <Button size="sm" disabled={edit?.save === null} onClick={() => change(sortGradeRows(rows))}>
                Sort
              </Button>
            </div>
          </>
        )}
      </div>
    </Group>
  );
}
