// The companion's den: its level, the daily deal, the shop, the badges and the latest bones.
import { Award, Lock } from "lucide-react";
import { useState } from "react";
import { useSettings } from "../../context";
import { errorMessage } from "../../data/errors";
import { buyItem, recentRewards, type RewardRow } from "../../data/entities";
import { useQuery } from "../../data/useQuery";
import {
  badgeCatalogue,
  dailyDeal,
  itemAvailability,
  levelFor,
  priceToPay,
  shopItems,
  slotLabels,
  slotOrder,
  type ShopItem,
  type Slot,
} from "../../engines/focus";
import { todayString } from "../../lib/dates";
import { timeAgo } from "../../lib/relativeTime";
import { CompanionFigure } from "../../shared/companion/CompanionFigure";
import { SceneFrame, sceneSize } from "../../shared/companion/SceneFrame";
import { BoneIcon, useFocus } from "../../shared/focus";
import { Button, cls, FilterChip, useConfirm, useToast } from "../../ui";

type View = Slot | "badges";
const NOTHING = new Set<string>();

export function Den() {
  const { settings, updateSettings } = useSettings();
  const { stats, now } = useFocus();
  const confirm = useConfirm();
  const toast = useToast();
  const companion = settings.companion;
  const [view, setView] = useState<View>("head");
  const [preview, setPreview] = useState<ShopItem | null>(null);
  const recent = useQuery<RewardRow[]>(["rewards"], () => recentRewards(6));

  const owned = stats?.owned ?? NOTHING;
  const bones = stats?.bones ?? 0;
  const level = levelFor(stats?.totalFocusMinutes ?? 0);
  const deal = dailyDeal(todayString(new Date(now)), owned, level.level);
  const wear = preview ? { ...companion, [preview.slot]: preview.key } : companion;

  const setSlot = (slot: Slot, key: string | null) => updateSettings("companion", { ...companion, [slot]: key });

  const buy = async (item: ShopItem) => {
    const price = priceToPay(item, deal);
    const lower = item.name.toLowerCase();
    const ok = await confirm({
      title: `Buy the ${lower}?`,
      message: `${price} bones${price < item.price ? " (today’s deal)" : ""}. ${companion.name} will start ${item.slot === "scene" ? "using" : "wearing"} it straight away.`,
      confirmLabel: `Buy for ${price}`,
    });
    if (!ok) return;
    try {
      await buyItem(item, price, companion.name);
      await setSlot(item.slot, item.key);
      toast.show(`${companion.name} loves the ${lower}!`);
    } catch (e) {
      toast.show(errorMessage(e), { tone: "error" });
    }
  };

  const previewing = (item: ShopItem) => ({
    onMouseEnter: () => setPreview(item),
    onMouseLeave: () => setPreview(null),
  });

  return (
    <section className="focus-panel focus-den">
      <div className="den-top">
        <div className="den-figure">
          <SceneFrame scene={wear.scene} width={176} height={150}>
            <CompanionFigure mood="happy" coat={companion.coat} size={sceneSize(wear.scene, 128, 140)} wear={wear} />
          </SceneFrame>
          {preview && <div className="faint small">Trying on: {preview.name}</div>}
        </div>
        <div className="den-info">
          <h3>{companion.name}’s den</h3>
          <div>
            Level {level.level}, {level.title}
          </div>
          <div className="den-balance">
            <BoneIcon size={16} />
            <strong>{bones}</strong> <span className="faint">{bones === 1 ? "bone" : "bones"} to spend</span>
          </div>
          <div className="focus-bar level" role="progressbar" aria-label={`Progress to level ${level.level + 1}`} aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(level.progress * 100)}>
            <div className="focus-bar-fill caramel" style={{ width: `${level.progress * 100}%` }} />
          </div>
          <div className="faint small">
            {Math.ceil(level.minutesToNext)} more focused minutes to level {level.level + 1}, {level.nextTitle}
          </div>
          {deal && (
            <button type="button" className="den-deal" onClick={() => setView(deal.item.slot)} {...previewing(deal.item)}>
              Today’s deal:
              <span>
                {" "}
                {deal.item.name}, {deal.price} bones instead of <s>{deal.item.price}</s>
              </span>
            </button>
          )}
        </div>
      </div>

      <h3 className="den-shop-title">The shop</h3>
      <div className="den-chips">
        {slotOrder.map((slot) => (
          <FilterChip key={slot} active={view === slot} onClick={() => setView(slot)}>
            {slotLabels[slot]}
          </FilterChip>
        ))}
        <FilterChip active={view === "badges"} onClick={() => setView("badges")}>
          Badges {stats?.badges.size ?? 0}/{badgeCatalogue.length}
        </FilterChip>
      </div>

      {view === "badges" ? (
        <div className="den-grid badges">
          {badgeCatalogue.map((b) => {
            const has = stats?.badges.has(b.key) ?? false;
            return (
              <div key={b.key} className={cls("den-card badge", has ? "owned" : "locked")}>
                {has ? <Award size={18} className="caramel" /> : <Lock size={16} />}
                <strong>{b.name}</strong>
                <span className="faint small">{b.description}</span>
                <span className="small">+{b.bones} bones</span>
              </div>
            );
          })}
        </div>
      ) : (
        <div className="den-grid">
          {shopItems
            .filter((i) => i.slot === view)
            .map((item) => {
              const worn = companion[item.slot] === item.key;
              const has = owned.has(item.key);
              const price = priceToPay(item, deal);
              const availability = itemAvailability(item, price, bones, level.level, owned);
              const isScene = item.slot === "scene";
              return (
                <div
                  key={item.key}
                  className={cls("den-card", worn && "worn")}
                  data-item={item.key}
                  tabIndex={-1}
                  {...previewing(item)}
                  onFocus={() => setPreview(item)}
                  onBlur={() => setPreview(null)}
                >
                  {deal?.item.key === item.key && !has && <span className="deal-tag">Deal</span>}
                  <strong>{item.name}</strong>
                  <span className="faint small">{item.description}</span>
                  {has ? (
                    <Button size="sm" variant={worn ? "secondary" : "primary"} onClick={() => void setSlot(item.slot, worn ? null : item.key)}>
                      {worn ? (isScene ? "Remove" : "Take off") : isScene ? "Use" : "Wear"}
                    </Button>
                  ) : (
                    <Button
                      size="sm"
                      variant={availability.available ? "primary" : "secondary"}
                      disabled={!availability.available}
                      title={availability.available ? undefined : availability.reason}
                      icon={<BoneIcon size={12} />}
                      onClick={() => void buy(item)}
                    >
                      {availability.available ? price : availability.reason}
                    </Button>
                  )}
                </div>
              );
            })}
        </div>
      )}

      {(recent.data?.length ?? 0) > 0 && (
        <div className="den-recent">
          <h4>Recent bones</h4>
          <ul>
            {recent.data!.map((r) => (
              <li key={r.id}>
                <span className={r.amount > 0 ? "caramel" : undefined}>{r.amount > 0 ? `+${r.amount}` : r.amount}</span>
                <span className="grow">{r.reason}</span>
                <span className="faint small">{timeAgo(r.at, now)}</span>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}

