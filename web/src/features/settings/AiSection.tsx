// AI study tools: consent to send chosen material, the day's allowance and the model. The allowance
// comes from the hosted backend's status, read under the "connections" key like every connection row.
import { useQuery } from "../../data";
import { connectedAiText, MODEL_CHOICES, modelNote, usageRow, type AiStatus } from "../../engines/assistant";
import { Select, Switch } from "../../ui";
import { Group, Row, useSettingsSection } from "./parts";

/** The backend's AI record, or null when it cannot be asked; none in a build without an account. */
export type AiStatusSource = () => Promise<AiStatus | null>;

export const NO_AI_STATUS: AiStatusSource = async () => null;

/** undefined while asking; null when the backend cannot be asked. */
export function useAiStatus(source: AiStatusSource): AiStatus | null | undefined {
  const query = useQuery<AiStatus | null>(["connections"], () => source().catch(() => null));
  return query.data === undefined && query.loading ? undefined : (query.data ?? null);
}

export function AiSection({ aiStatus = NO_AI_STATUS }: { aiStatus?: AiStatusSource }) {
  const [section, update] = useSettingsSection("ai");
  const status = useAiStatus(aiStatus);
  const usage = usageRow(status);
  const known = MODEL_CHOICES.some((m) => m.id === section.model);
  return (
    <>
      <Group
        title="AI study tools"
        description="Optional. Quillbee works fully without AI. The study assistant can turn your notes or PDFs into study guides, flashcards and practice quizzes using Anthropic’s Claude."
      >
        <Row
          label="What gets sent"
          hint="Only the note, PDF or text you choose for a specific request, plus instructions. Never your grades, schedule or other data. Nothing is sent automatically."
        />
        <Row label="I understand material I choose is sent to Anthropic">
          <Switch
            label="Consent to send material"
            checked={section.consentedAt !== null}
            onChange={(on) => void update({ consentedAt: on ? new Date().toISOString() : null })}
          />
        </Row>
      </Group>
      <Group title="Your usage" description="AI study tools are included with your Quillbee account; there’s no key to set up.">
        {status === undefined ? <Row label="Checking…" /> : <Row label={usage.label} hint={usage.hint} />}
        <Row label="Model" hint={modelNote(section.model)}>
          <Select aria-label="Model" style={{ width: 190 }} value={section.model} onChange={(e) => void update({ model: e.target.value })}>
            {MODEL_CHOICES.map((m) => (
              <option key={m.id} value={m.id}>
                {m.label}
              </option>
            ))}
            {!known && <option value={section.model}>{section.model}</option>}
          </Select>
        </Row>
      </Group>
    </>
  );
}

/** Account & sync › Connected accounts: the AI row, shown only while the account reports AI. */
export function AiConnectionRow({ status }: { status: AiStatus | null | undefined }) {
  const text = connectedAiText(status);
  return text ? <Row label="AI study tools" hint={text} /> : null;
}
