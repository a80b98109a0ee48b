// The bone that marks every amount of the companion's currency.
export function BoneIcon({ size = 14 }: { size?: number }) {
  return (
    <svg className="bone-icon" width={size} height={size} viewBox="0 0 24 24" aria-hidden>
      <path
        d="M7.2 4.4a2.6 2.6 0 0 0-4.4 2.4 2.6 2.6 0 0 0 1.6 4.5l8.3 8.3a2.6 2.6 0 0 0 4.5 1.6 2.6 2.6 0 0 0 2.4-4.4 2.6 2.6 0 0 0-1.3-4.2L10 4.3a2.6 2.6 0 0 0-2.8.1Z"
        fill="currentColor"
      />
    </svg>
  );
}
