// The companion in front of its backdrop. Without a backdrop the companion stands alone.
import type { ReactNode } from "react";
import { Backdrop, isBackdrop } from "./backdrops";

export function SceneFrame({ scene, width, height, children }: { scene: string | null | undefined; width: number; height: number; children?: ReactNode }) {
  if (!isBackdrop(scene)) return <div className="scene-bare">{children}</div>;
  return (
    <div className="scene-frame" style={{ width, height }} data-scene={scene}>
      <Backdrop scene={scene} />
      <div className="scene-figure" style={{ bottom: height * 0.04 }}>
        {children}
      </div>
    </div>
  );
}

/** The figure's size inside a scene frame: the first when a backdrop is shown, the second without. */
export function sceneSize(scene: string | null | undefined, withBackdrop: number, without: number): number {
  return isBackdrop(scene) ? withBackdrop : without;
}
